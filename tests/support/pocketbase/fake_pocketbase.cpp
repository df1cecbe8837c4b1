/*
 * Runs the fake backend: it stores records in memory, signs and checks tokens, and answers HTTP
 * requests. handle() logs a request, lets injected failures and stalls go first, opens realtime
 * streams itself, and sends the rest through route() to the endpoint methods, whose Reply it sends
 * or holds back. Records live in m_data by collection; code that changes them calls touch(), and
 * positionOf rebuilds its id index when m_generation has moved. Views have no storage and are
 * computed from their source. Token checks and timestamps use now(), which a test can fix.
 */
#include "fake_pocketbase.h"

#include "collections.h"
#include "http_server.h"
#include "token.h"

#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTimeZone>

namespace hourlune::test {

namespace {

QString randomText(int length, const char *alphabet) {
    const int size = static_cast<int>(qstrlen(alphabet));
    QString out;
    for (int i = 0; i < length; ++i)
        out += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(size)]);
    return out;
}

// Go's net/url: pairs holding ';' are dropped, '+' is a space, then percent-decoding.
QList<QPair<QString, QString>> decodeQuery(const QByteArray &raw) {
    // "a=1&b&c=x;y&d=p+q%2B" becomes (a, "1"), (b, ""), (d, "p q+"): b has no '=' and gets an
    // empty value, and c is dropped for its ';'. Replacing '+' has to come before
    // percent-decoding, or the plus from %2B would turn into a space.
    QList<QPair<QString, QString>> out;
    for (const QByteArray &pair : raw.split('&')) {
        if (pair.isEmpty() || pair.contains(';'))
            continue;
        const qsizetype eq = pair.indexOf('=');
        auto decode = [](QByteArray part) {
            return QUrl::fromPercentEncoding(part.replace('+', ' '));
        };
        out.append({decode(eq < 0 ? pair : pair.left(eq)),
                    decode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
    }
    return out;
}

} // namespace

// The first of repeated names wins. A missing name and an empty value both come back empty;
// hasQueryItem tells them apart.
QString ReceivedRequest::queryValue(const QString &name) const {
    for (const auto &[key, value] : query)
        if (key == name)
            return value;
    return {};
}

bool ReceivedRequest::hasQueryItem(const QString &name) const {
    for (const auto &item : query)
        if (item.first == name)
            return true;
    return false;
}

// Header names are compared without regard to case, and the first match wins. An absent header
// looks like an empty one here, which is what hasHeader is for.
QByteArray ReceivedRequest::header(const QByteArray &name) const {
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool ReceivedRequest::hasHeader(const QByteArray &name) const {
    for (const auto &item : headers)
        if (item.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The server calls back into handle() through the captured this. m_secret is drawn anew for each
// instance, so a token issued by one fake does not verify at another.
FakePocketBase::FakePocketBase(QObject *parent)
    : QObject(parent)
    , m_server(new HttpServer([this](const HttpRequest &request,
                                     HttpResponder &responder) { handle(request, responder); },
                              this))
    , m_secret(randomText(32, "abcdefghijklmnopqrstuvwxyz0123456789").toLatin1()) {
    // Views get no list of their own, since storedRecords and findStored compute their rows from
    // the source collection.
    for (const CollectionSpec &c : friendsCollections())
        if (c.type != CollectionSpec::View)
            m_data.insert(c.name, {});
}

// The server is a child object, which the QObject base deletes only after this class's members are
// gone. Stopping here closes it while the members that handle() uses still exist.
FakePocketBase::~FakePocketBase() {
    stop();
}

bool FakePocketBase::start(quint16 port) {
    if (!m_server->listen(QHostAddress::LocalHost, port))
        return false;
    // The port is read back from the server, not copied from the argument, so that baseUrl() names
    // the one really in use.
    m_port = m_server->port();
    return true;
}

// Drops open streams, held answers and the hold. Records, logged requests, queued failures and
// m_port remain, so a test can start the fake again on the same port and find its data.
void FakePocketBase::stop() {
    m_clients.clear();
    m_stalled.clear();
    m_held.clear();
    m_hold.reset();
    m_server->close();
}

bool FakePocketBase::isRunning() const {
    return m_server->isListening();
}

QUrl FakePocketBase::baseUrl() const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

// --- data ------------------------------------------------------------------------------------

QString FakePocketBase::addUser(const FakeUser &user) {
    // Stores the user directly: no rule, no validation and no realtime event. An id given by the
    // test is used as it is; an empty one is replaced by a random one.
    QJsonObject r;
    r["id"] = user.id.isEmpty() ? newId() : user.id;
    r["email"] = user.email;
    r["emailVisibility"] = user.emailVisibility;
    r["verified"] = true;
    // Each user has a key of their own, which goes into the signature of their tokens; see
    // tokenKeyOf.
    r["tokenKey"] = randomText(50, "abcdefghijklmnopqrstuvwxyz0123456789");
    r["name"] = user.name;
    r["avatar"] = user.avatar;
    r["status"] = user.status;
    r["place"] = user.place;
    r["created"] = timestamp();
    r["updated"] = timestamp();
    mutableRecords("users").append(r);
    touch();
    return r["id"].toString();
}

QString FakePocketBase::addFriendRequest(const QString &from, const QString &to,
                                         const QString &status) {
    // Written straight into the store, so the two ids are not checked and subscribers get no
    // event.
    QJsonObject r{{"id", newId()},    {"from", from},           {"to", to},
                  {"status", status}, {"created", timestamp()}, {"updated", timestamp()}};
    mutableRecords("friends_requests").append(r);
    touch();
    return r["id"].toString();
}

// findStored returns a copy, so removing tokenKey here leaves the stored record intact. An unknown
// collection or id gives an empty object.
QJsonObject FakePocketBase::record(const QString &collection, const QString &id) const {
    auto stored = findStored(collection, id);
    if (!stored)
        return {};
    stored->remove("tokenKey");
    return *stored;
}

// Works for views too, whose rows are computed. An unknown collection gives an empty list, just
// like one without records.
QList<QJsonObject> FakePocketBase::records(const QString &collection) const {
    QList<QJsonObject> out;
    if (const CollectionSpec *c = findCollection(collection))
        for (QJsonObject r : storedRecords(*c)) {
            r.remove("tokenKey");
            out.append(r);
        }
    return out;
}

std::optional<QString> FakePocketBase::userIdByEmail(const QString &email) const {
    for (const QJsonObject &u : m_data.value("users"))
        if (u["email"].toString().compare(email, Qt::CaseInsensitive) == 0)
            return u["id"].toString();
    return std::nullopt;
}

// Changes a record as the server itself would: the fields are merged in without rules or
// validation, "updated" is set after them and so wins over a value passed in, and subscribers are
// told. Views cannot be patched.
bool FakePocketBase::patchRecord(const QString &collection, const QString &id,
                                 const QJsonObject &fields) {
    const CollectionSpec *c = findCollection(collection);
    if (!c || c->type == CollectionSpec::View)
        return false;
    for (QJsonObject &r : mutableRecords(c->name)) {
        if (r["id"].toString() != id)
            continue;
        for (auto it = fields.begin(); it != fields.end(); ++it)
            r.insert(it.key(), it.value());
        r["updated"] = timestamp();
        touch();
        // The event gets a copy, so it does not depend on a reference into a list that could
        // change while subscribers are served.
        const QJsonObject changed = r;
        notifyChange(*c, "update", changed);
        return true;
    }
    return false;
}

bool FakePocketBase::removeRecord(const QString &collection, const QString &id) {
    const CollectionSpec *c = findCollection(collection);
    // The record is copied before it is removed, because the delete event below still needs its
    // content.
    const auto stored = findStored(collection, id);
    if (!c || !stored || c->type == CollectionSpec::View)
        return false;
    mutableRecords(c->name).removeIf(
        [&](const QJsonObject &o) { return o["id"].toString() == id; });
    touch();
    notifyChange(*c, "delete", *stored);
    return true;
}

// The key is the record id, a slash and the file name. The record's own file field is not touched,
// so a test has to set that separately.
void FakePocketBase::setFile(const QString &recordId, const QString &fileName,
                             const QByteArray &bytes) {
    m_files.insert(recordId + '/' + fileName, bytes);
}

// The [] operator creates an empty list for a name not seen before, so callers pass the name of a
// stored collection. Use the returned reference at once and do not keep it across other changes to
// m_data.
QList<QJsonObject> &FakePocketBase::mutableRecords(const QString &collection) {
    touch();
    return m_data[collection];
}

// Finds a record's place in its list through an index by id. With the ids a, b, c, "c" is at 2;
// once b is removed it is at 1, so any change makes the old positions useless. They are rebuilt at
// the first lookup after m_generation has moved. An unknown id gives -1.
qsizetype FakePocketBase::positionOf(const QString &collection, const QString &id) const {
    auto &[generation, positions] = m_idIndex[collection];
    if (generation != m_generation) {
        positions.clear();
        const QList<QJsonObject> records = m_data.value(collection);
        for (qsizetype i = 0; i < records.size(); ++i)
            positions.insert(records[i]["id"].toString(), i);
        generation = m_generation;
    }
    return positions.value(id, -1);
}

std::optional<QJsonObject> FakePocketBase::findStored(const QString &collection,
                                                      const QString &id) const {
    const CollectionSpec *c = findCollection(collection);
    if (!c)
        return std::nullopt;
    // A view row has the id of its source row, so the lookup runs on the source collection and the
    // row is cut down to the view's columns afterwards.
    const QString base = c->type == CollectionSpec::View ? c->viewSource : c->name;
    const qsizetype at = positionOf(base, id);
    if (at < 0)
        return std::nullopt;
    const QJsonObject source = m_data.value(base).at(at);
    if (c->type != CollectionSpec::View)
        return source;
    QJsonObject row; // SELECT <columns> FROM <source>
    // A column that the source record lacks is undefined, and inserting that into a QJsonObject
    // adds no key, so the row simply goes without it.
    for (const FieldSpec &f : c->fields)
        row.insert(f.name, source.value(f.name));
    return row;
}

// Returns copies, so callers can change the result without touching the store.
QList<QJsonObject> FakePocketBase::storedRecords(const CollectionSpec &c) const {
    if (c.type != CollectionSpec::View)
        return m_data.value(c.name);
    // SELECT <columns> FROM <source>
    QList<QJsonObject> out;
    for (const QJsonObject &source : m_data.value(c.viewSource)) {
        QJsonObject row;
        for (const FieldSpec &f : c.fields)
            row.insert(f.name, source.value(f.name));
        out.append(row);
    }
    return out;
}

void FakePocketBase::setRule(const QString &collection, const QString &ruleName,
                             const std::optional<QString> &rule) {
    const CollectionSpec *c = findCollection(collection);
    Q_ASSERT(c && c->rule(ruleName));
    // The key uses the collection's name even if the caller passed its id, because rule() builds
    // its key from the name.
    m_ruleOverrides.insert(c->name + '/' + ruleName, rule);
}

std::optional<QString> FakePocketBase::rule(const CollectionSpec &c,
                                            const QString &ruleName) const {
    const QString key = c.name + '/' + ruleName;
    // contains() is asked first because an override may itself be nullopt, meaning superusers
    // only. Testing the value alone would mix that up with having no override and fall back to the
    // schema's rule.
    if (m_ruleOverrides.contains(key))
        return m_ruleOverrides.value(key);
    const auto *rule = c.rule(ruleName);
    return rule ? *rule : std::nullopt;
}

// --- clock and tokens ------------------------------------------------------------------------

QDateTime FakePocketBase::now() const {
    // The clock follows the system until setNow or advanceClock fixes it; from then on it stands
    // still between calls.
    return m_fixedNow ? *m_fixedNow : QDateTime::currentDateTimeUtc();
}

void FakePocketBase::setNow(const QDateTime &utc) {
    m_fixedNow = utc.toUTC();
}

// Also stops a running clock: the sum becomes the fixed time. From a fixed 10:00:00, 90 seconds
// lead to 10:01:30, and it stays there.
void FakePocketBase::advanceClock(std::chrono::seconds by) {
    m_fixedNow = now().addSecs(by.count());
}

// UTC with a fixed width for every part, so comparing two stamps as text gives their order in
// time.
QString FakePocketBase::timestamp() const {
    return now().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + 'Z';
}

// Joins the server secret with the user's own key, so a change to either one ends the token.
// m_secret is never empty, so an empty result can only mean an unknown user, and authenticatedUser
// relies on that.
QByteArray FakePocketBase::tokenKeyOf(const QString &userId) const {
    const auto user = findStored("users", userId);
    return user ? m_secret + (*user)["tokenKey"].toString().toLatin1() : QByteArray();
}

QByteArray FakePocketBase::issueToken(const QString &userId) const {
    return issueToken(userId, now().addSecs(m_tokenLifetime.count()));
}

// Takes any expiry, so a test can get a correctly signed token that has already run out.
QByteArray FakePocketBase::issueToken(const QString &userId, const QDateTime &expiresAt) const {
    const QJsonObject claims{{"collectionId", kUsersCollectionId},
                             {"exp", expiresAt.toSecsSinceEpoch()},
                             {"id", userId},
                             {"refreshable", true},
                             {"type", "auth"}};
    return signToken(claims, tokenKeyOf(userId));
}

// A new tokenKey changes the signing key, so tokens issued to this user before no longer verify.
// Other users keep theirs.
void FakePocketBase::invalidateTokens(const QString &userId) {
    for (QJsonObject &u : mutableRecords("users"))
        if (u["id"].toString() == userId)
            u["tokenKey"] = randomText(50, "abcdefghijklmnopqrstuvwxyz0123456789");
    touch();
}

// The key depends on the user, so the id has to be read from the claims before the signature can
// be checked. That first look serves only to find the key; type, collection and expiry are taken
// from the verified claims.
QString FakePocketBase::authenticatedUser(const QByteArray &token) const {
    const auto peeked = peekTokenClaims(token);
    if (!peeked)
        return {};
    const QString id = peeked->value("id").toString();
    const QByteArray key = tokenKeyOf(id);
    if (key.isEmpty())
        return {};
    const auto claims = verifyToken(token, key);
    // A token is over at the very second of its exp: with exp 1000 it passes at 999 and is refused
    // at 1000. A missing or non-numeric exp is refused as well.
    if (!claims || claims->value("type").toString() != "auth" ||
        claims->value("collectionId").toString() != kUsersCollectionId ||
        !claims->value("exp").isDouble() ||
        static_cast<qint64>(claims->value("exp").toDouble()) <= now().toSecsSinceEpoch())
        return {};
    return id;
}

// Accepts the bare token or one after "Bearer " in any case. A missing and a refused token both
// give an empty id, so the request goes on as a guest's and the endpoint decides.
QString FakePocketBase::authFromRequest(const HttpRequest &request) const {
    QByteArray token = request.header("Authorization");
    if (token.left(7).compare("Bearer ", Qt::CaseInsensitive) == 0)
        token = token.mid(7);
    return token.isEmpty() ? QString() : authenticatedUser(token);
}

// --- what arrived, failures ------------------------------------------------------------------

QList<ReceivedRequest> FakePocketBase::requests(const QByteArray &method,
                                                const QString &path) const {
    QList<ReceivedRequest> out;
    // The path must match exactly here; the '*' ending that failNext and holdAnswers understand
    // has no special meaning.
    for (const ReceivedRequest &r : m_requests)
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

void FakePocketBase::failNext(const QString &path, int status, const QByteArray &body,
                              const QByteArray &method,
                              const QList<QPair<QByteArray, QByteArray>> &headers) {
    m_injected.append({method, path, status, body, headers});
}

void FakePocketBase::stallNext(const QString &path, const QByteArray &method) {
    // Status 0 is the mark by which handle() knows a stall from a failure, so failNext must not be
    // given 0.
    m_injected.append({method, path, 0, {}});
}

// There is one hold at a time and a new one replaces it. Answers held earlier stay in m_held until
// releaseHeld.
void FakePocketBase::holdAnswers(const QString &path, const QByteArray &method,
                                 const QString &user) {
    m_hold = Hold{method, path, user};
}

// The hold is lifted and the list swapped out before the first answer goes out, so a request that
// arrives meanwhile is answered directly and cannot alter the list being walked. The answers leave
// in the order they were held.
void FakePocketBase::releaseHeld() {
    m_hold.reset();
    std::vector<Held> held;
    held.swap(m_held);
    for (const Held &h : held)
        HttpResponder::answerLater(h.socket, h.reply.status, h.reply.body, h.reply.contentType,
                                   h.reply.headers);
}

// --- dispatch --------------------------------------------------------------------------------

FakePocketBase::Reply FakePocketBase::error(int status, const QString &message,
                                            const QJsonObject &data) {
    // The status goes into both the HTTP reply and the JSON body, so the two always agree.
    return json({{"status", status}, {"message", message}, {"data", data}}, status);
}

FakePocketBase::Reply FakePocketBase::json(const QJsonObject &object, int status) {
    Reply reply;
    reply.status = status;
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return reply;
}

QString FakePocketBase::newId() const {
    return randomText(15, "abcdefghijklmnopqrstuvwxyz0123456789");
}

void FakePocketBase::handle(const HttpRequest &request, HttpResponder &responder) {
    ReceivedRequest received{request.method,   request.path,
                             request.rawQuery, decodeQuery(request.rawQuery),
                             request.headers,  request.body};
    // Logged before anything is decided, so requests() also shows those that are failed, stalled
    // or held. The signal comes before the queue is searched, so a directly connected slot can
    // still queue a failure for this very request.
    m_requests.append(received);
    Q_EMIT requestReceived(request.method, request.path);

    // The first match in queue order is used and removed, and every branch for a match returns, so
    // the loop never goes on with a shifted list.
    for (qsizetype i = 0; i < m_injected.size(); ++i) {
        const Injected &inj = m_injected[i];
        const bool pathMatches = inj.path.endsWith('*')
                                     ? request.path.startsWith(inj.path.chopped(1))
                                     : request.path == inj.path;
        if (!pathMatches || (!inj.method.isEmpty() && inj.method != request.method))
            continue;
        if (inj.status == 0) {
            m_injected.removeAt(i);
            // The stream is opened with its headers but gets no body. Keeping it in m_stalled
            // leaves the client waiting until stop() clears the list.
            m_stalled.emplace_back(responder.startStream({{"Content-Type", "application/json"}}));
            return;
        }
        const Reply reply = inj.body.isEmpty()
                                ? error(inj.status, "Injected failure.")
                                : Reply{inj.status, inj.body, "application/json", {}};
        // inj refers into m_injected, so the headers must be copied, and the reply built, before
        // removeAt ends that reference.
        const auto headers = inj.headers;
        m_injected.removeAt(i);
        responder.respond(reply.status, reply.body, reply.contentType, headers);
        return;
    }

    // The event stream has no single Reply, so it bypasses route() and the hold below. Injected
    // failures still apply to it, since they were handled above.
    if (request.method == "GET" && request.path == "/api/realtime") {
        openRealtime(responder);
        return;
    }
    const QString authId = authFromRequest(request);
    // The request is carried out before the hold is checked: a held write is already stored and
    // visible to others, and only its answer is late.
    const Reply reply = route(received, authId);
    // Unlike an injected failure, the hold is not used up; it catches every matching request until
    // releaseHeld. With a user set, it applies only to requests signed in as that user.
    if (m_hold && (m_hold->method.isEmpty() || m_hold->method == request.method) &&
        (m_hold->user.isEmpty() || m_hold->user == authId) &&
        (m_hold->path.endsWith('*') ? request.path.startsWith(m_hold->path.chopped(1))
                                    : request.path == m_hold->path)) {
        m_held.push_back({responder.defer(), reply});
        return;
    }
    responder.respond(reply.status, reply.body, reply.contentType, reply.headers);
}

FakePocketBase::Reply FakePocketBase::route(const ReceivedRequest &r, const QString &authId) {
    const QByteArray &m = r.method;
    // "/api/health" splits into "", "api", "health", and after the cut only "health" is left.
    // "/fake-oauth2/auth" has another second part and goes to the provider page.
    QStringList seg = r.path.split('/');
    if (seg.size() < 3 || !seg[0].isEmpty() || seg[1] != "api")
        return providerPage(r);
    seg = seg.mid(2); // after "/api/"

    if (seg == QStringList{"health"} && m == "GET")
        return json({{"message", "API is healthy."}, {"code", 200}, {"data", QJsonObject()}});
    if (seg == QStringList{"realtime"} && m == "POST")
        return subscribe(r, authId);
    if (seg == QStringList{"oauth2-redirect"} && (m == "GET" || m == "POST"))
        return oauthRedirect(r);
    // "files/users/ID/NAME" has four parts; the first is cut off and the other three go to
    // serveFile.
    if (seg.value(0) == "files" && seg.size() == 4 && m == "GET")
        return serveFile(seg.mid(1));

    if (seg.value(0) == "collections" && seg.size() >= 3) {
        const CollectionSpec *c = findCollection(seg[1]);
        if (!c)
            return error(404, "Missing collection context.");
        const QString action = seg[2];
        // Sign-in actions exist only on auth collections. On another collection the same path
        // matches nothing and ends in the 404 at the bottom.
        if (seg.size() == 3 && c->type == CollectionSpec::Auth) {
            if (action == "auth-refresh" && m == "POST")
                return authRefresh(authId);
            if (action == "auth-methods" && m == "GET")
                return authMethods();
            if (action == "auth-with-oauth2" && m == "POST")
                return authWithOAuth2(r);
        }
        if (action == "records" && seg.size() == 3) {
            if (m == "GET")
                return listRecords(*c, r, authId);
            if (m == "POST")
                return createRecord(*c, r, authId);
        }
        // A trailing slash, as in "records/", gives a fourth part that is empty. It is not taken
        // for an id and ends in the 404.
        if (action == "records" && seg.size() == 4 && !seg[3].isEmpty()) {
            if (m == "GET")
                return viewRecord(*c, seg[3], r, authId);
            if (m == "PATCH")
                return updateRecord(*c, seg[3], r, authId);
            if (m == "DELETE")
                return deleteRecord(*c, seg[3], authId);
        }
    }
    // A known path with an unsupported method ends here too, so it gets a 404 and not a 405.
    return error(404, "The requested resource wasn't found.");
}

} // namespace hourlune::test
