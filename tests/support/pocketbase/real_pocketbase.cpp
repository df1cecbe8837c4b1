/*
 * Runs the server binary as a child process on loopback and drives it over HTTP as a superuser,
 * while an in-process HttpServer plays the OAuth2 provider. start() depends on its order: the
 * superuser goes into the data folder before the server opens it, the health endpoint is polled
 * until it answers, and the token fetched next authorizes the settings that point the provider's
 * URLs at the loopback server. The record helpers all go through call(), which waits in a nested
 * event loop. The app's traffic uses a separate recording manager, so requests() shows none of the
 * superuser calls.
 */
#include "real_pocketbase.h"

#include "http_server.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>
#include <csignal>
#include <sys/prctl.h>

namespace hourlune::test {

namespace {

// The same pair goes to the upsert command and to the password sign-in in start(), so both must
// change together.
const QString kSuperEmail = QStringLiteral("root@example.com");
const QString kSuperPassword = QStringLiteral("root-password-0123");
// Written into the server's provider settings by start() and checked again by onGoogle() on the
// way back.
const QByteArray kClientId = "google-client";
const QByteArray kClientSecret = "google-secret";

// Returns a list and not a map, so repeated names and their order survive for the test to check.
QList<QPair<QString, QString>> decodedQuery(const QUrlQuery &query) {
    QList<QPair<QString, QString>> out;
    for (const auto &[name, value] : query.queryItems(QUrl::FullyDecoded))
        out.append({name, value});
    return out;
}

// application/x-www-form-urlencoded, '+' for spaces as Go writes it.
QUrlQuery formOf(QByteArray body) {
    // This has to happen before percent-decoding: a literal plus arrives as %2B and must stay a
    // plus. "a+b%2Bc" thus reads as "a b+c".
    body.replace('+', ' ');
    return QUrlQuery(QString::fromUtf8(body));
}

} // namespace

// QNetworkAccessManager passes its get, post and custom calls through this hook, so a request is
// recorded before it is sent, whatever its outcome.
QNetworkReply *RecordingNetworkAccessManager::createRequest(Operation op,
                                                            const QNetworkRequest &request,
                                                            QIODevice *outgoingData) {
    ReceivedRequest received;
    switch (op) {
    case GetOperation:
        received.method = "GET";
        break;
    case PostOperation:
        received.method = "POST";
        break;
    case PutOperation:
        received.method = "PUT";
        break;
    case DeleteOperation:
        received.method = "DELETE";
        break;
    case HeadOperation:
        received.method = "HEAD";
        break;
    default:
        // sendCustomRequest() carries its verb in this attribute; PATCH, for one, arrives this
        // way.
        received.method = request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
    const QUrl url = request.url();
    received.path = url.path();
    // The query is kept both as encoded on the wire and as decoded pairs, so a test can check the
    // exact escaping or just the values.
    received.rawQuery = url.query(QUrl::FullyEncoded).toUtf8();
    received.query = decodedQuery(QUrlQuery(url));
    for (const QByteArray &name : request.rawHeaderList())
        received.headers.append({name, request.rawHeader(name)});
    // peek() leaves the read position alone, so the base class still finds the whole body to send;
    // a read() would use it up.
    if (outgoingData)
        received.body = outgoingData->peek(outgoingData->size());
    requests.append(received);
    return QNetworkAccessManager::createRequest(op, request, outgoingData);
}

// Only sets things up: neither the server nor the provider listens until start().
RealPocketBase::RealPocketBase(QObject *parent)
    : QObject(parent) {
    // Into a file: a pipe nobody reads would stall the server once full.
    m_server.setProcessChannelMode(QProcess::MergedChannels);
    // Append keeps the output of earlier runs when a test stops and starts the server again;
    // start() prints the tail of this log on failure.
    m_server.setStandardOutputFile(m_dir.filePath(QStringLiteral("server.log")), QIODevice::Append);
    // The server goes with the test, even when a crash or a timeout ends it.
    m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_google =
        std::make_unique<HttpServer>([this](const HttpRequest &request, HttpResponder &responder) {
            onGoogle(request, responder);
        });
}

// Stops the server while m_dir still exists; the temporary folder goes only when the members are
// destroyed after this body.
RealPocketBase::~RealPocketBase() {
    stop();
}

// Uses the port of the latest start(); before the first one the text ends in ":0".
QString RealPocketBase::baseUrlText() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

// Blocks until the server is usable. Success is judged at the end by a non-empty superuser token;
// a settings call that is refused only shows as a warning from call().
bool RealPocketBase::start(quint16 port) {
    // The provider keeps listening through stop(), so a second start() reuses it and its port.
    if (!m_dir.isValid() ||
        (!m_google->isListening() && !m_google->listen(QHostAddress::LocalHost, 0)))
        return false;
    const QString program = QStringLiteral(HOURLUNE_SERVER);
    // The database file marks a folder that was set up before. A restart then skips the upsert and
    // goes on with the records already there.
    if (!QFile::exists(m_dir.filePath(QStringLiteral("data.db")))) {
        QProcess upsert;
        upsert.start(program,
                     {"superuser", "upsert", kSuperEmail, kSuperPassword, "--dir", m_dir.path()});
        if (!upsert.waitForFinished(60000) || upsert.exitCode() != 0) {
            qWarning("superuser upsert failed: %s", upsert.readAll().constData());
            return false;
        }
    }
    // Binding to port 0 makes the system pick a free port. The probe closes at the end of this
    // block, which must come before the server binds the same port.
    if (port == 0) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return false;
        port = probe.serverPort();
    }
    m_port = port;
    m_server.start(program, {"serve", "--dir", m_dir.path(), "--http",
                             QStringLiteral("127.0.0.1:%1").arg(port)});
    // This only confirms that the process was launched; whether it accepts connections is found
    // out by the loop below.
    if (!m_server.waitForStarted(10000))
        return false;
    QElapsedTimer waiting;
    waiting.start();
    // A refused connection gives no HTTP status, so status stays 0 and the loop tries again after
    // 30 ms. It gives up after 20 seconds, or at once when the process has exited.
    for (;;) {
        int status = 0;
        call("GET", QStringLiteral("/api/health"), {}, &status);
        if (status == 200)
            break;
        if (waiting.elapsed() > 20000 || m_server.state() == QProcess::NotRunning) {
            QFile log(m_dir.filePath(QStringLiteral("server.log")));
            log.open(QIODevice::ReadOnly);
            qWarning("the server did not start: %s", log.readAll().right(4000).constData());
            return false;
        }
        QThread::msleep(30);
    }
    const QJsonValue auth =
        call("POST", QStringLiteral("/api/collections/_superusers/auth-with-password"),
             {{"identity", kSuperEmail}, {"password", kSuperPassword}});
    // Has to be set before the PATCH calls below, because call() takes the Authorization header
    // from it.
    m_superToken = auth["token"].toString();
    // The provider's port is known only at run time, so its URLs are written to the server's
    // settings here and not fixed in advance.
    const QString google = QStringLiteral("http://127.0.0.1:%1").arg(m_google->port());
    const QJsonObject provider{{"name", "google"},
                               {"clientId", QString::fromLatin1(kClientId)},
                               {"clientSecret", QString::fromLatin1(kClientSecret)},
                               {"authURL", google + "/auth"},
                               {"tokenURL", google + "/token"},
                               {"userInfoURL", google + "/userinfo"}};
    call("PATCH", QStringLiteral("/api/collections/users"),
         {{"oauth2", QJsonObject{{"enabled", true}, {"providers", QJsonArray{provider}}}}});
    // Every person of a test shares one address: the per-address limits would stop them.
    call("PATCH", QStringLiteral("/api/settings"),
         {{"rateLimits", QJsonObject{{"enabled", false}}}});
    return !m_superToken.isEmpty();
}

// Asks the process to end and kills it if it is still there after 5 seconds. The data folder
// stays, so start() can continue with it. Does nothing when no server runs.
void RealPocketBase::stop() {
    if (m_server.state() == QProcess::NotRunning)
        return;
    m_server.terminate();
    if (!m_server.waitForFinished(5000)) {
        m_server.kill();
        m_server.waitForFinished(5000);
    }
}

// Sends one request and waits for the reply, with this thread's events still being handled
// meanwhile. That matters because the provider lives in the same thread. Error replies with a JSON
// object are returned like any other, so a caller that must tell them apart passes status.
QJsonValue RealPocketBase::call(const QByteArray &method, const QString &path,
                                const QJsonObject &body, int *status) {
    QNetworkRequest request(QUrl(baseUrlText() + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    // The health polls and the sign-in of a first start() run before there is a token, so they go
    // out without the header.
    if (!m_superToken.isEmpty())
        request.setRawHeader("Authorization", m_superToken.toUtf8());
    // Bounds the wait below: a server that accepts but does not answer still ends in finished()
    // after the timeout.
    request.setTransferTimeout(10000);
    // An empty object means no payload at all, so this helper cannot send "{}".
    const QByteArray payload =
        body.isEmpty() ? QByteArray() : QJsonDocument(body).toJson(QJsonDocument::Compact);
    QNetworkReply *reply = m_admin.sendCustomRequest(request, method, payload);
    QEventLoop loop;
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    const int code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray bytes = reply->readAll();
    reply->deleteLater();
    if (status)
        *status = code;
    // The health path is exempt because start() polls it while the server is still coming up.
    if (code >= 300 && path != QLatin1String("/api/health"))
        qWarning("%s %s: %d %s", method.constData(), qPrintable(path), code, bytes.constData());
    // Anything but a JSON object, such as an empty body, comes back as null; looking up a key in
    // that gives an empty string after toString().
    const QJsonDocument doc = QJsonDocument::fromJson(bytes);
    return doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
}

// The serial keeps passwords distinct and is shared with the codes and tokens of onGoogle(), so
// the numbers have gaps. Returns an empty id when the server refuses the user.
QString RealPocketBase::addUser(const FakeUser &user) {
    const QString password = QStringLiteral("pw-%1-0123456789").arg(++m_serial);
    QJsonObject body{{"email", user.email},   {"name", user.name},
                     {"password", password},  {"passwordConfirm", password},
                     {"verified", true},      {"emailVisibility", user.emailVisibility},
                     {"status", user.status}, {"place", user.place}};
    return call("POST", QStringLiteral("/api/collections/users/records"), body)["id"].toString();
}

QString RealPocketBase::addFriendRequest(const QString &from, const QString &to,
                                         const QString &status) {
    return call("POST", QStringLiteral("/api/collections/friends_requests/records"),
                {{"from", from}, {"to", to}, {"status", status}})["id"]
        .toString();
}

void RealPocketBase::patchRecord(const QString &collection, const QString &id,
                                 const QJsonObject &fields) {
    call("PATCH", QStringLiteral("/api/collections/%1/records/%2").arg(collection, id), fields);
}

// An error reply is a JSON object too, so the status decides: anything but 200 gives an empty
// object.
QJsonObject RealPocketBase::record(const QString &collection, const QString &id) {
    int status = 0;
    const QJsonValue value = call(
        "GET", QStringLiteral("/api/collections/%1/records/%2").arg(collection, id), {}, &status);
    return status == 200 ? value.toObject() : QJsonObject();
}

// Reads a single page of up to 500 records and follows no further pages.
QList<QJsonObject> RealPocketBase::records(const QString &collection) {
    QList<QJsonObject> out;
    const QJsonValue page =
        call("GET", QStringLiteral("/api/collections/%1/records?perPage=500").arg(collection));
    for (const QJsonValue &item : page["items"].toArray())
        out.append(item.toObject());
    return out;
}

// Compares the address exactly, case included, over the records that records() returns.
std::optional<QString> RealPocketBase::userIdByEmail(const QString &email) {
    for (const QJsonObject &user : records(QStringLiteral("users")))
        if (user.value("email").toString() == email)
            return user.value("id").toString();
    return std::nullopt;
}

// The path is compared without its query, and only requests made through nam() are in the list.
QList<ReceivedRequest> RealPocketBase::requests(const QByteArray &method,
                                                const QString &path) const {
    QList<ReceivedRequest> out;
    for (const ReceivedRequest &request : m_nam.requests)
        if (request.method == method && request.path == path)
            out.append(request);
    return out;
}

// Google's authorization page (which signs the browser in at once), token exchange with PKCE,
// and user info, as strict as Google about the client, the code and the verifier.
void RealPocketBase::onGoogle(const HttpRequest &request, HttpResponder &responder) {
    const QByteArray json = "application/json";
    if (request.method == "GET" && request.path == QLatin1String("/auth")) {
        const QUrlQuery query(QString::fromUtf8(request.rawQuery));
        const QString redirect = query.queryItemValue("redirect_uri", QUrl::FullyDecoded);
        if (query.queryItemValue("client_id") != QLatin1String(kClientId) ||
            query.queryItemValue("code_challenge_method") != QLatin1String("S256") ||
            query.queryItemValue("response_type") != QLatin1String("code") || redirect.isEmpty()) {
            responder.respond(400, "invalid request", "text/plain");
            return;
        }
        // The code is bound to the user, challenge and redirect of this moment; a later
        // setBrowserUser() does not change who it signs in.
        const QString code = QStringLiteral("code-%1").arg(++m_serial);
        m_codes.insert(code, {m_browserUser,
                              query.queryItemValue("code_challenge", QUrl::FullyDecoded).toUtf8(),
                              redirect});
        // setQuery() replaces any query the redirect had. The state goes back unchanged, so the
        // client can match the answer to its own request.
        QUrl target(redirect);
        QUrlQuery back;
        back.addQueryItem("code", code);
        back.addQueryItem("state", query.queryItemValue("state", QUrl::FullyDecoded));
        target.setQuery(back);
        responder.respond(302, {}, "text/plain", {{"Location", target.toEncoded()}});
        return;
    }
    if (request.method == "POST" && request.path == QLatin1String("/token")) {
        const QUrlQuery form = formOf(request.body);
        QByteArray id = form.queryItemValue("client_id", QUrl::FullyDecoded).toUtf8();
        QByteArray secret = form.queryItemValue("client_secret", QUrl::FullyDecoded).toUtf8();
        const QByteArray basic = request.header("Authorization");
        // Client credentials may come in the form or in a Basic header, and the header wins. Its
        // two halves are percent-encoded, so a colon inside either one does not disturb the split;
        // a missing half reads as empty.
        if (basic.startsWith("Basic ")) {
            const QList<QByteArray> parts = QByteArray::fromBase64(basic.mid(6)).split(':');
            id = QByteArray::fromPercentEncoding(parts.value(0));
            secret = QByteArray::fromPercentEncoding(parts.value(1));
        }
        const QString code = form.queryItemValue("code", QUrl::FullyDecoded);
        // For an unknown code take() returns an empty Grant, which the check below refuses. The
        // code is used up even if that check then fails.
        const auto grant = m_codes.take(code); // a code is good once
        const QByteArray verifier =
            form.queryItemValue("code_verifier", QUrl::FullyDecoded).toUtf8();
        // The S256 method: the SHA-256 of the verifier in unpadded base64url, 43 characters for
        // its 32 bytes. Padding or the plain base64 alphabet would make it differ from the
        // client's challenge.
        const QByteArray challenge =
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // An empty challenge covers an unknown code, a used one and one issued without a
        // challenge. The redirect must equal the one the code was issued for.
        if (id != kClientId || secret != kClientSecret || grant.challenge.isEmpty() ||
            grant.challenge != challenge ||
            form.queryItemValue("redirect_uri", QUrl::FullyDecoded) != grant.redirect ||
            form.queryItemValue("grant_type") != QLatin1String("authorization_code")) {
            responder.respond(400, R"({"error":"invalid_grant"})", json);
            return;
        }
        // The token leads /userinfo to the user stored with the code. The lifetime is only
        // reported; the entry stays in m_tokens.
        const QString token = QStringLiteral("access-%1").arg(++m_serial);
        m_tokens.insert(token, grant.user);
        responder.respond(200,
                          QJsonDocument(QJsonObject{{"access_token", token},
                                                    {"token_type", "Bearer"},
                                                    {"expires_in", 3599}})
                              .toJson(QJsonDocument::Compact),
                          json);
        return;
    }
    if (request.method == "GET" && request.path == QLatin1String("/userinfo")) {
        const QByteArray bearer = request.header("Authorization");
        // mid(7) drops "Bearer "; a shorter header gives an empty key, and the prefix test below
        // then refuses it.
        const auto it = m_tokens.constFind(QString::fromUtf8(bearer.mid(7)));
        if (!bearer.startsWith("Bearer ") || it == m_tokens.constEnd()) {
            responder.respond(401, R"({"error":"invalid_token"})", json);
            return;
        }
        // The subject is derived from the email, so signing in again with the same address is the
        // same account to the server.
        responder.respond(200,
                          QJsonDocument(QJsonObject{{"sub", "g-" + it->email},
                                                    {"name", it->name},
                                                    {"email", it->email},
                                                    {"email_verified", true}})
                              .toJson(QJsonDocument::Compact),
                          json);
        return;
    }
    responder.respond(404, R"({"error":"not_found"})", json);
}

} // namespace hourlune::test
