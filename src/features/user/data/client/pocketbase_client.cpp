/*
 * Talks to the backend's HTTP API for one sign-in. Calls with a JSON answer go through
 * sendForBody(), which checks the address, adds the token from the shared auth store, may retry
 * once after a rejected token and turns failures into PocketBaseError; send() and getList() then
 * parse the body, large ones on a worker thread. Sign-in and refresh answers are written back to
 * the store, as is an update to the user's own record. OAuth2 sign-in also needs a realtime
 * stream, which must be connected and subscribed before the browser page opens.
 */
#include "features/user/data/client/pocketbase_client.h"

#include "features/config/backend_address.h"
#include "features/diagnostics/uncaught.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/client/realtime_connection.h"
#include "features/user/data/client/worker.h"
#include "shared/data/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <memory>
#include <qcoro/qcoronetworkreply.h>

namespace hourlune {

namespace {

constexpr int kRequestTimeoutMs = 30000;

// A missing member and one of another type both give "". find() on a value that is not an object
// yields end(), so callers may pass a reply without checking its type first.
QString textMember(const nlohmann::ordered_json &json, const char *key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

int intMember(const nlohmann::ordered_json &json, const char *key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_number_integer() ? it->get<int>() : 0;
}

nlohmann::ordered_json notFoundReply() {
    nlohmann::ordered_json reply = nlohmann::ordered_json::object();
    reply["status"] = 404;
    reply["message"] = std::string("The requested resource wasn't found.");
    reply["data"] = nlohmann::ordered_json::object();
    return reply;
}

nlohmann::ordered_json subscribeBody(const QString &clientId, const QStringList &topics) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["clientId"] = clientId.toStdString();
    body["subscriptions"] = nlohmann::ordered_json::array();
    for (const QString &topic : topics)
        body["subscriptions"].push_back(topic.toStdString());
    return body;
}

nlohmann::ordered_json exchangeBody(const QString &provider, const QString &code,
                                    const QString &codeVerifier, const QString &redirectUrl) {
    nlohmann::ordered_json body = nlohmann::ordered_json::object();
    body["provider"] = provider.toStdString();
    body["code"] = code.toStdString();
    body["codeVerifier"] = codeVerifier.toStdString();
    body["redirectUrl"] = redirectUrl.toStdString();
    body["createData"] = nlohmann::ordered_json::object();
    return body;
}

// A success answer whose body is not what the API sends; it keeps the answer's status.
PocketBaseError malformed(const QString &what, int status = 200) {
    return PocketBaseError(status, {},
                           QStringLiteral("The backend sent a malformed %1.").arg(what));
}

// The address after a "?" as the pairs it holds, untouched.
QByteArrayList rawPairs(const QByteArray &query) {
    QByteArrayList pairs;
    for (const QByteArray &pair : query.split('&'))
        if (!pair.isEmpty())
            pairs << pair;
    return pairs;
}

// A '/' in an id becomes %2F, so the value cannot spill into a further path segment. The result is
// plain ASCII, which is why callers can turn it back with fromLatin1().
QByteArray encodePathSegment(const QString &segment) {
    return QUrl::toPercentEncoding(segment);
}

} // namespace

// The state sent to the provider is the realtime client id, so a message is accepted only when it
// brings that id back. State is tested before the error member, so an error belonging to another
// sign-in is reported as a mismatch. A code that comes together with an error is not used.
QString oauth2CodeFrom(const QByteArray &message, const QString &clientId) {
    const auto data = parseJsonOrDiscarded(message.toStdString());
    const QString state = data.is_object() ? textMember(data, "state") : QString();
    const QString code = data.is_object() ? textMember(data, "code") : QString();
    const QString error = data.is_object() ? textMember(data, "error") : QString();
    if (state.isEmpty() || state != clientId)
        throw Failure(QStringLiteral("State parameters don't match."));
    if (!error.isEmpty() || code.isEmpty())
        throw Failure(QStringLiteral("OAuth2 redirect error or missing code."));
    return code;
}

// The listed characters stay as they are, as in JavaScript's encodeURIComponent(). '&', '=' and
// '+' are escaped so that they cannot split or change a value: "a b&c" gives "a%20b%26c".
QByteArray encodeQueryValue(const QString &value) {
    return QUrl::toPercentEncoding(value, "!'()*~");
}

bool isSecureAddress(const QUrl &url) {
    return isAllowedBackendAddress(url);
}

// For the query "scope=a+b&state=old&redirect_uri=" the redirect_uri pair is filled where it
// stands, state gets the new value and scope is left alone. With neither name present both are
// appended, redirect_uri first.
QUrl signInAddress(const QString &authUrl, const QString &redirectUrl, const QString &state) {
    // Only redirect_uri and state change: every other pair goes out byte for byte as the backend
    // wrote it (a '+' in "scope" is a space to the provider and must stay one).
    QByteArray address = authUrl.toUtf8();
    QByteArray fragment;
    // The fragment is set aside first, since pairs appended after a '#' would never reach the
    // provider.
    if (const qsizetype hash = address.indexOf('#'); hash >= 0) {
        fragment = address.mid(hash);
        address.truncate(hash);
    }
    const qsizetype question = address.indexOf('?');
    const QByteArray base = question < 0 ? address : address.left(question);
    QByteArrayList pairs = question < 0 ? QByteArrayList() : rawPairs(address.mid(question + 1));
    const std::pair<QByteArray, QByteArray> replaced[] = {
        {"redirect_uri", encodeQueryValue(redirectUrl)}, {"state", encodeQueryValue(state)}};
    for (const auto &[name, value] : replaced) {
        bool found = false;
        for (QByteArray &pair : pairs) {
            const QByteArray key =
                pair.left(pair.indexOf('=') < 0 ? pair.size() : pair.indexOf('='));
            if (QUrl::fromPercentEncoding(QByteArray(key).replace('+', ' ')) != QLatin1String(name))
                continue;
            // The first match takes the new value and later duplicates are emptied, then removed
            // after the loop so that the list does not change while it is walked:
            // "state=1&state=2" ends as one state pair.
            pair = found ? QByteArray() : name + '=' + value;
            found = true;
        }
        pairs.removeAll(QByteArray());
        if (!found)
            pairs << name + '=' + value;
    }
    return QUrl::fromEncoded(base + '?' + pairs.join('&') + fragment, QUrl::StrictMode);
}

// A network manager passed in is borrowed; one created here is owned by this object. Trailing
// slashes go because the paths are written with a leading one, and "//api" would be another path.
PocketBaseClient::PocketBaseClient(QString baseUrl, AuthStore *authStore,
                                   QNetworkAccessManager *nam, QObject *parent)
    : QObject(parent)
    , m_baseUrl(std::move(baseUrl))
    , m_authStore(authStore)
    , m_nam(nam ? nam : new QNetworkAccessManager(this)) {
    while (m_baseUrl.endsWith(QLatin1Char('/')))
        m_baseUrl.chop(1);
}

QString PocketBaseClient::collectionPath(const QString &collection) {
    return QStringLiteral("/api/collections/") + QString::fromLatin1(encodePathSegment(collection));
}

QString PocketBaseClient::recordsPath(const QString &collection) {
    return collectionPath(collection) + QStringLiteral("/records");
}

// Only the query is encoded here. The path is appended as it stands, so callers must have encoded
// its variable parts, as collectionPath() does. StrictMode gives an invalid QUrl for bad text
// instead of repairing it.
QUrl PocketBaseClient::buildUrl(const QString &path, const Query &query) const {
    QByteArray encoded = m_baseUrl.toUtf8() + path.toUtf8();
    for (qsizetype i = 0; i < qsizetype(query.size()); ++i) {
        encoded += i == 0 ? '?' : '&';
        encoded += encodeQueryValue(query[i].first) + '=' + encodeQueryValue(query[i].second);
    }
    return QUrl::fromEncoded(encoded, QUrl::StrictMode);
}

QString backendAddressProblem(const QString &baseUrl) {
    if (baseUrl.isEmpty())
        return QStringLiteral("The backend address is not configured in this build, so friends "
                              "are not available.");
    if (!isSecureAddress(QUrl(baseUrl, QUrl::StrictMode)))
        return QStringLiteral("The backend address %1 is refused: it must start with https:// "
                              "(plain http is allowed only on this computer).")
            .arg(baseUrl);
    return {};
}

// Called before a request is built, so nothing is sent to a refused address. kNotSent lets callers
// tell this from a server that did not answer, which gets kUnreachable.
void PocketBaseClient::requireBaseUrl() const {
    if (const QString problem = backendAddressProblem(m_baseUrl); !problem.isEmpty())
        throw PocketBaseError(PocketBaseError::kNotSent, {}, problem);
}

// The arguments are taken by value because the coroutine uses them after it has suspended, when
// the caller's objects may be gone. A status outside 200 to 299 ends in an exception, redirects
// included, so a returned Body holds a success answer.
QCoro::Task<PocketBaseClient::Body>
PocketBaseClient::sendForBody(QByteArray method, QString path, Query query,
                              std::optional<nlohmann::ordered_json> body) {
    requireBaseUrl();
    const QUrl url = buildUrl(path, query);
    const QByteArray payload = body ? QByteArray::fromStdString(body->dump()) : QByteArray();
    // The refresh call is recognised by its path, so authRefresh() must keep this ending. Its own
    // 401 goes straight to the caller; handing it to the handler could start a refresh from within
    // a refresh.
    const bool isRefresh = path.endsWith(QStringLiteral("/auth-refresh"));
    for (int attempt = 0;; ++attempt) {
        QNetworkRequest request(url);
        request.setRawHeader("Accept-Language", "en-US");
        request.setTransferTimeout(kRequestTimeoutMs);
        // A redirect is an answer of its own, never followed to wherever it points.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        if (body)
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/json"));
        // Asked anew in each round, so the second attempt carries the token that the handler has
        // saved meanwhile.
        const bool withToken = m_authStore && m_authStore->isUsable();
        if (withToken)
            request.setRawHeader("Authorization", m_authStore->token().toUtf8());

        // Released with deleteLater() because the coroutine may be resumed from the reply's own
        // finished signal, where the reply must not be deleted directly.
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
            m_nam->sendCustomRequest(request, method, payload),
            [](QNetworkReply *r) { r->deleteLater(); });
        QNetworkReply *pending = reply.get();
        co_await pending;

        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        QByteArray bytes = reply->readAll();
        if (status == 0)
            throw PocketBaseError(
                PocketBaseError::kUnreachable, {},
                QStringLiteral("Failed to connect to the backend: %1").arg(reply->errorString()));
        // A token the backend rejects gets one refresh (through the owner's handler) and the
        // request is sent once more with the new token.
        if (status == 401 && withToken && !isRefresh && attempt == 0 && m_onAuthRejected) {
            auto recovering = m_onAuthRejected();
            const bool recovered = co_await std::move(recovering);
            // Round 0 with a 401 and a successful recovery leads to round 1; a second 401 there is
            // thrown, so at most two requests are sent. If recovery fails, the first 401 is
            // thrown.
            if (recovered)
                continue;
        }
        if (status < 200 || status >= 300) {
            auto error = PocketBaseError::fromReply(status, bytes);
            if (reply->hasRawHeader("Retry-After"))
                error.setRetryAfter(
                    PocketBaseError::parseRetryAfter(reply->rawHeader("Retry-After")));
            throw error;
        }
        // A success status can arrive before the transfer fails, for example when the timeout
        // strikes in the middle of the body. The bytes read so far are cut short and must not be
        // parsed as an answer.
        if (reply->error() != QNetworkReply::NoError)
            throw PocketBaseError(
                status, {},
                QStringLiteral("The backend's answer broke off: %1").arg(reply->errorString()));
        co_return Body{status, std::move(bytes)};
    }
}

namespace {

// An empty body, as a delete may return, counts as {}. This function and parseList() may run on a
// worker thread, so they work on their arguments alone and must not touch the client or the store.
nlohmann::ordered_json parseReply(const QByteArray &bytes, int status) {
    if (bytes.trimmed().isEmpty())
        return nlohmann::ordered_json::object();
    // One friend's deep field must not make the whole list unreadable.
    auto json = parseJsonPruned(bytes.toStdString());
    if (json.is_discarded())
        throw PocketBaseError(status, {},
                              QStringLiteral("The backend sent a reply that is not JSON."));
    return json;
}

// The list is taken whole or not at all: one entry that is not an object rejects it. Missing
// counters are read as 0 and are not an error.
ListResult parseList(const QByteArray &bytes, int status) {
    const auto json = parseReply(bytes, status);
    const auto items = json.find("items");
    if (!json.is_object() || items == json.end() || !items->is_array())
        throw malformed(QStringLiteral("list"), status);
    ListResult result;
    result.page = intMember(json, "page");
    result.perPage = intMember(json, "perPage");
    result.totalItems = intMember(json, "totalItems");
    result.totalPages = intMember(json, "totalPages");
    result.items.reserve(items->size());
    for (const auto &item : *items) {
        if (!item.is_object())
            throw malformed(QStringLiteral("list"), status);
        // A record read with a fields list may lack its id; keep it with an empty one.
        if (!item.contains("id")) {
            RecordModel record;
            record.data = item;
            result.items.push_back(std::move(record));
        } else {
            result.items.push_back(RecordModel::fromJson(item));
        }
    }
    return result;
}

} // namespace

QCoro::Task<nlohmann::ordered_json>
PocketBaseClient::send(QByteArray method, QString path, Query query,
                       std::optional<nlohmann::ordered_json> body) {
    auto sending =
        sendForBody(std::move(method), std::move(path), std::move(query), std::move(body));
    Body reply = co_await std::move(sending);
    if (reply.bytes.size() < kParseOnWorkerBytes)
        co_return parseReply(reply.bytes, reply.status);
    // A large answer is read off the UI thread.
    auto parsing = onWorkerThread<nlohmann::ordered_json>(
        [reply = std::move(reply)] { return parseReply(reply.bytes, reply.status); });
    co_return co_await std::move(parsing);
}

// The filter is only URL-encoded here; text values inside it must already be quoted, as
// quoteFilterValue() and bindFilter() do. Empty options are left out of the query, while skipTotal
// is sent either way. The extra params come last and are not checked against the names above.
QCoro::Task<ListResult> PocketBaseClient::getList(QString collection, int page, int perPage,
                                                  ListOptions options) {
    Query query{{QStringLiteral("page"), QString::number(page)},
                {QStringLiteral("perPage"), QString::number(perPage)}};
    if (!options.filter.isEmpty())
        query.emplace_back(QStringLiteral("filter"), options.filter);
    query.emplace_back(QStringLiteral("skipTotal"),
                       options.skipTotal ? QStringLiteral("true") : QStringLiteral("false"));
    if (!options.expand.isEmpty())
        query.emplace_back(QStringLiteral("expand"), options.expand);
    if (!options.fields.isEmpty())
        query.emplace_back(QStringLiteral("fields"), options.fields);
    for (auto &param : options.params)
        query.push_back(std::move(param));

    auto task = sendForBody("GET", recordsPath(collection), std::move(query));
    Body reply = co_await std::move(task);
    if (reply.bytes.size() < kParseOnWorkerBytes)
        co_return parseList(reply.bytes, reply.status);
    // A page of hundreds of records takes long to read: not on the UI thread.
    auto parsing = onWorkerThread<ListResult>(
        [reply = std::move(reply)] { return parseList(reply.bytes, reply.status); });
    co_return co_await std::move(parsing);
}

// Pages are read one after another until one comes back short. If the page size were 100, 250
// records would take three requests (100, 100, 50) and 200 also three, the last one empty. The
// page size must be one the server grants in full, otherwise the first page already looks short
// and the rest is lost.
QCoro::Task<std::vector<RecordModel>> PocketBaseClient::getFullList(QString collection,
                                                                    ListOptions options) {
    options.skipTotal = true;
    std::vector<RecordModel> all;
    for (int page = 1;; ++page) {
        auto task2 = getList(collection, page, kFullListPageSize, options);
        auto result = co_await std::move(task2);
        const auto count = result.items.size();
        std::move(result.items.begin(), result.items.end(), std::back_inserter(all));
        if (count < size_t(kFullListPageSize))
            break;
    }
    co_return all;
}

QCoro::Task<RecordModel> PocketBaseClient::getFirstListItem(QString collection, QString filter) {
    auto task3 = getList(collection, 1, 1, {filter, {}, {}, false});
    auto result = co_await std::move(task3);
    if (result.items.empty())
        throw PocketBaseError(404, notFoundReply(),
                              QStringLiteral("The requested resource wasn't found."));
    co_return std::move(result.items.front());
}

QCoro::Task<RecordModel> PocketBaseClient::create(QString collection, nlohmann::ordered_json body) {
    auto task4 = send("POST", recordsPath(collection), {}, std::move(body));
    const auto json = co_await std::move(task4);
    co_return RecordModel::fromJson(json);
}

QCoro::Task<RecordModel> PocketBaseClient::update(QString collection, QString id,
                                                  nlohmann::ordered_json body, QString expand) {
    Query query;
    if (!expand.isEmpty())
        query.emplace_back(QStringLiteral("expand"), expand);
    auto task5 = send("PATCH",
                      recordsPath(collection) + QLatin1Char('/') +
                          QString::fromLatin1(encodePathSegment(id)),
                      std::move(query), std::move(body));
    const auto json = co_await std::move(task5);
    auto record = RecordModel::fromJson(json);
    const auto &own = m_authStore->record();
    // When the changed record is the signed-in user's own, the stored copy is replaced too, so the
    // two do not drift apart. The collection may be given by name or id, hence both comparisons.
    // Saving with the unchanged token keeps the mark that the backend issued it.
    if (m_authStore->recordKind() == AuthStore::RecordKind::User &&
        textMember(own, "id") == record.id &&
        (textMember(own, "collectionName") == collection ||
         textMember(own, "collectionId") == collection))
        m_authStore->save(m_authStore->token(), json);
    co_return record;
}

QCoro::Task<> PocketBaseClient::remove(QString collection, QString id) {
    auto task6 = send("DELETE", recordsPath(collection) + QLatin1Char('/') +
                                    QString::fromLatin1(encodePathSegment(id)));
    co_await std::move(task6);
}

std::unique_ptr<RealtimeConnection> PocketBaseClient::realtimeConnection(QObject *parent) const {
    // The stream does not pass through sendForBody(), so the address has to be checked here.
    requireBaseUrl();
    return std::make_unique<RealtimeConnection>(m_nam, buildUrl(QStringLiteral("/api/realtime")),
                                                parent);
}

QCoro::Task<> PocketBaseClient::subscribe(QString clientId, QStringList topics) {
    auto posting =
        send("POST", QStringLiteral("/api/realtime"), {}, subscribeBody(clientId, topics));
    co_await std::move(posting);
}

AuthResult PocketBaseClient::saveAuthResponse(const nlohmann::ordered_json &reply) {
    const QString token = textMember(reply, "token");
    auto record = reply.find("record");
    // The other member name is tried only when "record" is absent; a record of the wrong type is
    // refused, not replaced by "model".
    if (record == reply.end())
        record = reply.find("model");
    if (token.isEmpty() || record == reply.end() || !record->is_object())
        throw malformed(QStringLiteral("sign-in reply"));
    // The result is built before the store changes, so a record that cannot be read leaves the old
    // sign-in in place. save() must come before markIssuedByServer(): it drops the mark when the
    // token is new, so marking first would lose it.
    AuthResult result{token, RecordModel::fromJson(*record)};
    m_authStore->save(token, *record);
    m_authStore->markIssuedByServer();
    return result;
}

QCoro::Task<AuthResult> PocketBaseClient::authRefresh(QString collection) {
    auto task7 = send("POST", collectionPath(collection) + QStringLiteral("/auth-refresh"));
    const auto json = co_await std::move(task7);
    co_return saveAuthResponse(json);
}

QCoro::Task<std::vector<AuthProvider>> PocketBaseClient::listAuthProviders(QString collection) {
    auto task8 = send("GET", collectionPath(collection) + QStringLiteral("/auth-methods"));
    const auto json = co_await std::move(task8);
    // The nested oauth2.providers list wins, even when it is empty, and the flat authProviders
    // list is read only without it. If neither is there the result is empty, not an error.
    const nlohmann::ordered_json *list = nullptr;
    if (auto oauth2 = json.find("oauth2"); oauth2 != json.end() && oauth2->is_object())
        if (auto providers = oauth2->find("providers");
            providers != oauth2->end() && providers->is_array())
            list = &*providers;
    if (!list)
        if (auto legacy = json.find("authProviders"); legacy != json.end() && legacy->is_array())
            list = &*legacy;
    std::vector<AuthProvider> providers;
    if (!list)
        co_return providers;
    for (const auto &entry : *list) {
        if (!entry.is_object())
            continue;
        QString url = textMember(entry, "authURL");
        if (url.isEmpty())
            url = textMember(entry, "authUrl");
        providers.push_back({textMember(entry, "name"), url, textMember(entry, "codeVerifier"),
                             textMember(entry, "displayName")});
    }
    co_return providers;
}

// The steps depend on each other: the client id from the stream becomes the state of the sign-in
// address, and the topic has to be subscribed before the page opens, or the redirect's message
// could be missed. The code in that message is then exchanged for a token and record, which
// saveAuthResponse() stores.
QCoro::Task<AuthResult> PocketBaseClient::authWithOAuth2(QString collection, QString providerName,
                                                         UrlCallback openUrl) {
    requireBaseUrl();
    auto task9 = listAuthProviders(collection);
    const auto providers = co_await std::move(task9);
    const auto provider =
        std::find_if(providers.begin(), providers.end(),
                     [&](const AuthProvider &p) { return p.name == providerName; });
    if (provider == providers.end())
        throw Failure(QStringLiteral("missing provider ") + providerName);
    // The address and the code verifier come from the same listing and must stay together: the
    // page is opened with a challenge made from this verifier, and the exchange below has to
    // present it.
    const AuthProvider chosen = *provider;
    // The page gets the user's Google password: never over plain http to another machine.
    if (const QUrl page(chosen.authUrl); !isSecureAddress(page))
        throw Failure(QStringLiteral("The sign-in page %1 is refused: it must start with https://.")
                          .arg(page.toString(QUrl::RemoveQuery | QUrl::RemoveFragment)));
    // Used twice, in the sign-in address and in the exchange; OAuth2 requires both to be
    // identical.
    const QString redirectUrl = m_baseUrl + QStringLiteral("/api/oauth2-redirect");

    RealtimeConnection realtime(m_nam, buildUrl(QStringLiteral("/api/realtime")));
    auto task10 = realtime.connect(m_realtimeTimeout);
    const QString clientId = co_await std::move(task10);
    auto task11 = send("POST", QStringLiteral("/api/realtime"), {},
                       subscribeBody(clientId, {QStringLiteral("@oauth2")}));
    co_await std::move(task11);

    const QUrl url = signInAddress(chosen.authUrl, redirectUrl, clientId);

    // The opener runs on its own; its failure is not the sign-in's.
    try {
        if (openUrl)
            openUrl(url);
    } catch (...) {
        reportUncaught(std::current_exception(), QStringLiteral("OAuth2 URL opener"));
    }

    auto task12 = realtime.next(QStringLiteral("@oauth2"));
    const SseEvent message = co_await std::move(task12);
    realtime.close();
    const QString code = oauth2CodeFrom(message.data, clientId);

    auto task13 = send("POST", collectionPath(collection) + QStringLiteral("/auth-with-oauth2"), {},
                       exchangeBody(providerName, code, chosen.codeVerifier, redirectUrl));

    const auto reply = co_await std::move(task13);
    co_return saveAuthResponse(reply);
}

} // namespace hourlune
