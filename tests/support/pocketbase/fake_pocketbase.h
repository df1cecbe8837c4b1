#pragma once

// A loopback PocketBase for tests: the collections "users", "search_users" and
// "friends_requests", records API with filter/expand/fields/paging, HS256 auth tokens,
// auth-refresh, auth-methods with a "google" provider (or those set), the OAuth2 code exchange and
// the realtime (SSE) endpoint with the "@oauth2" topic. Real HTTP/1.1 on 127.0.0.1, all state in
// memory.
//
//   hourlune::test::FakePocketBase pb;
//   QVERIFY(pb.start());                       // pb.baseUrl() -> "http://127.0.0.1:<port>"
//   const QString ana = pb.addUser({.email = "ana@example.com", .name = "Ana"});
//   const QByteArray token = pb.issueToken(ana);
//   ... point the client at pb.baseUrl() ...
//   QTRY_COMPARE(pb.pendingOAuthStates().size(), 1); // client subscribed to "@oauth2"
//   pb.completeOAuth(pb.pendingOAuthStates().first(), "code-1", {.email = "bo@example.com"});
//   const auto sent = pb.requests();            // method, path, decoded query, headers, body
//   pb.failNext("/api/collections/users/records", 500);
//   pb.setNow(...); pb.advanceClock(std::chrono::hours(24 * 8)); // tokens now expired
//
// Collections, access rules and field limits come from the project's schema file
// (backend/pb_schema.json) and are enforced as the server does: list rules filter lists (403 when
// a rule is null), view/update/delete rules answer 404, create rules and field limits 400, and a
// guest gets empty lists. Rules are evaluated with @request.auth.*, @request.body.* (with
// :isset) and @collection.<name>.* joined row by row, like the server's shared join; only the
// "?"-forms of operators are accepted on @collection fields. setRule() swaps a rule for a test.
// Users come from addUser() or the OAuth2 exchange (the API cannot create them). The provider's
// "authUrl" points at a stand-in consent page on this server that decodes its query as Go does
// and refuses what Google refuses (a wrong scope, redirect_uri or repeated parameters); see
// setBrowserUser. Nothing leaves the machine even when a test really opens it.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTcpSocket>
#include <QUrl>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hourlune::test {

class HttpServer;
class HttpStream;
class HttpResponder;
struct HttpRequest;
struct CollectionSpec;

// A user of the "users" collection. An empty id is generated.
struct FakeUser {
    QString id = {};
    QString email = {};
    QString name = {};
    QString avatar = {}; // stored file name ("" = none)
    QString status = {};
    QJsonValue place = QJsonValue::Null;
    bool emailVisibility = false;
};

// A request as the fake received it. The query is decoded the way PocketBase (Go) decodes it:
// '+' is a space and a pair holding a raw ';' is dropped.
struct ReceivedRequest {
    QByteArray method;
    QString path;
    QByteArray rawQuery;
    QList<QPair<QString, QString>> query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QString queryValue(const QString &name) const;
    bool hasQueryItem(const QString &name) const;
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
};

class FakePocketBase : public QObject {
    Q_OBJECT
public:
    explicit FakePocketBase(QObject *parent = nullptr);
    ~FakePocketBase() override;

    // Listens on 127.0.0.1 (port 0 picks a free one; pass the old port to come back after stop()).
    bool start(quint16 port = 0);
    // Closes the listener and every connection: later requests are refused. Data is kept.
    void stop();
    bool isRunning() const;
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;
    QString baseUrlText() const { return baseUrl().toString(); }
    QString oauthRedirectUrl() const { return baseUrlText() + "/api/oauth2-redirect"; }

    // --- data -------------------------------------------------------------------------------
    QString addUser(const FakeUser &user);
    // Adds a "friends_requests" record directly (no rules); status "requested" or "approved".
    QString addFriendRequest(const QString &from, const QString &to,
                             const QString &status = QStringLiteral("requested"));
    // The stored record (hidden fields left out), or an empty object.
    QJsonObject record(const QString &collection, const QString &id) const;
    QList<QJsonObject> records(const QString &collection) const;
    std::optional<QString> userIdByEmail(const QString &email) const;
    // Changes stored fields (as another user or an admin would); realtime subscribers hear of it.
    bool patchRecord(const QString &collection, const QString &id, const QJsonObject &fields);
    bool removeRecord(const QString &collection, const QString &id);
    // Bytes served for a stored file name (default: a tiny PNG).
    void setFile(const QString &recordId, const QString &fileName, const QByteArray &bytes);

    // --- clock and tokens ---------------------------------------------------------------------
    QDateTime now() const;
    void setNow(const QDateTime &utc);
    void advanceClock(std::chrono::seconds by);
    void setTokenLifetime(std::chrono::seconds lifetime) { m_tokenLifetime = lifetime; }
    QByteArray issueToken(const QString &userId) const;
    QByteArray issueToken(const QString &userId, const QDateTime &expiresAt) const;
    // Rotates the user's token key: every token issued so far stops working.
    void invalidateTokens(const QString &userId);
    // The user id a token authenticates right now, or "" (bad signature, expired, unknown).
    QString authenticatedUser(const QByteArray &token) const;

    // Reads quoted filter text like servers before 0.39.9 ("\\" stays two characters).
    void setLegacyFilterEscapes(bool legacy) { m_legacyFilterEscapes = legacy; }

    // Replaces one API rule ("listRule", "viewRule", ...) of a collection; std::nullopt is a
    // null rule (superusers only).
    void setRule(const QString &collection, const QString &ruleName,
                 const std::optional<QString> &rule);
    // The rule in force (the schema file's unless replaced).
    std::optional<QString> rule(const CollectionSpec &c, const QString &ruleName) const;

    // --- what arrived -------------------------------------------------------------------------
    QList<ReceivedRequest> requests() const { return m_requests; }
    QList<ReceivedRequest> requests(const QByteArray &method, const QString &path) const;
    void clearRequests() { m_requests.clear(); }

    // --- failure injection --------------------------------------------------------------------
    // The next request to `path` (a trailing '*' matches a prefix; empty method = any) gets
    // `status` with `body` (default: a PocketBase error object) instead of its normal answer.
    void failNext(const QString &path, int status, const QByteArray &body = {},
                  const QByteArray &method = {},
                  const QList<QPair<QByteArray, QByteArray>> &headers = {});
    // The next request to `path` (same matching) gets response headers and then nothing more,
    // as from a stalled server, until stop().
    void stallNext(const QString &path, const QByteArray &method = {});
    // Until releaseHeld(), requests to `path` (same matching) are answered as they arrive but the
    // answers are held back, as from a slow link: they show the data of that moment. `user`
    // limits it to requests that user makes.
    void holdAnswers(const QString &path, const QByteArray &method = {}, const QString &user = {});
    int heldCount() const { return int(m_held.size()); }
    // Sends the held answers, oldest first, and stops holding.
    void releaseHeld();

    // --- realtime and OAuth2 ------------------------------------------------------------------
    QStringList realtimeClients() const;
    QStringList subscriptions(const QString &clientId) const;
    // The users bound to open realtime connections that have subscribed to something.
    QStringList realtimeUsers() const;
    // Client ids of open realtime connections subscribed to "@oauth2": the states a browser
    // redirect may carry.
    QStringList pendingOAuthStates() const;
    // Makes `code` exchangeable once for `user` (matched by e-mail, created when new).
    void registerOAuthCode(const QString &code, const FakeUser &user);
    // What the redirect endpoint does after the provider's consent: registers the code and sends
    // the "@oauth2" message {state, code} to the client `state`. False when no live client
    // with that id is subscribed (nothing is sent then, as on the server).
    bool completeOAuth(const QString &state, const QString &code, const FakeUser &user);
    // Sends an "@oauth2" message as is (e.g. with an error) to the client `state` names;
    // `messageState` puts another state into the message, as a forged redirect would.
    bool sendOAuthRedirect(const QString &state, const QString &code, const QString &error = {},
                           const std::optional<QString> &messageState = std::nullopt);
    // The user the fake provider page (the auth-methods "authURL") signs in next: a GET on that
    // page then answers with a redirect to redirect_uri carrying a fresh code.
    void setBrowserUser(const FakeUser &user) { m_browserUser = user; }
    // Ends every realtime stream (the client sees the connection drop).
    void dropRealtimeClients();
    // The OAuth2 providers the server has enabled, as {name, displayName}, in its order (auth
    // methods list them, the code exchange accepts them); "google" alone unless set. Empty:
    // OAuth2 is off, as on a server whose providers are all disabled.
    void setOAuthProviders(QList<QPair<QString, QString>> providers) {
        m_oauthProviders = std::move(providers);
    }

Q_SIGNALS:
    void requestReceived(const QByteArray &method, const QString &path);
    void realtimeConnected(const QString &clientId);
    void oauthSubscribed(const QString &clientId);

private:
    struct RealtimeClient {
        QString id;
        std::unique_ptr<HttpStream> stream;
        QStringList subscriptions;
        QString authId;
        bool authBound = false;
    };
    struct Injected {
        QByteArray method;
        QString path;
        int status; // 0: stall
        QByteArray body;
        QList<QPair<QByteArray, QByteArray>> headers = {};
    };
    struct Reply {
        int status = 200;
        QByteArray body;
        QByteArray contentType = "application/json";
        QList<QPair<QByteArray, QByteArray>> headers;
    };

    void handle(const HttpRequest &request, HttpResponder &responder);
    Reply route(const ReceivedRequest &r, const QString &authId);
    QString authFromRequest(const HttpRequest &request) const;

    // records_api.cpp
    Reply listRecords(const CollectionSpec &c, const ReceivedRequest &r, const QString &authId);
    Reply viewRecord(const CollectionSpec &c, const QString &id, const ReceivedRequest &r,
                     const QString &authId);
    Reply createRecord(const CollectionSpec &c, const ReceivedRequest &r, const QString &authId);
    Reply updateRecord(const CollectionSpec &c, const QString &id, const ReceivedRequest &r,
                       const QString &authId);
    Reply deleteRecord(const CollectionSpec &c, const QString &id, const QString &authId);
    Reply serveFile(const QStringList &segments);
    QList<QJsonObject> storedRecords(const CollectionSpec &c) const;
    std::optional<QJsonObject> findStored(const QString &collection, const QString &id) const;
    bool canView(const CollectionSpec &c, const QJsonObject &stored, const QString &authId) const;
    // Whether `ruleName` of `c` lets the caller act on `record` (a null rule never does).
    bool ruleAllows(const CollectionSpec &c, const QString &ruleName, const QJsonObject &record,
                    const QString &authId, const QJsonObject &body = {}) const;
    // Field errors of a record against the schema's limits ({} when it is fine).
    QJsonObject fieldErrors(const CollectionSpec &c, const QJsonObject &record,
                            const QString &ownId) const;
    std::optional<QJsonValue> resolveField(const CollectionSpec &c, const QJsonObject &stored,
                                           const QString &identifier, const QString &authId) const;
    QJsonObject exportRecord(const CollectionSpec &c, const QJsonObject &stored,
                             const QString &authId, const QStringList &expand, int depth = 0) const;
    QJsonObject presentRecord(const CollectionSpec &c, const QJsonObject &stored,
                              const ReceivedRequest &r, const QString &authId) const;
    void notifyChange(const CollectionSpec &c, const QString &action, const QJsonObject &stored);

    // auth_api.cpp
    Reply authRefresh(const QString &authId);
    Reply authMethods();
    Reply authWithOAuth2(const ReceivedRequest &r);
    Reply providerPage(const ReceivedRequest &r);
    Reply oauthRedirect(const ReceivedRequest &r);
    QByteArray tokenKeyOf(const QString &userId) const;

    // realtime_api.cpp
    void openRealtime(HttpResponder &responder);
    Reply subscribe(const ReceivedRequest &r, const QString &authId);
    void sendEvent(RealtimeClient &client, const QString &event, const QJsonObject &data);
    RealtimeClient *findClient(const QString &clientId) const;

    // The records of a collection for changing them; every cache of the data is dropped (call
    // touch() again once the change is made).
    QList<QJsonObject> &mutableRecords(const QString &collection);
    void touch() { ++m_generation; }
    // Position of a record in its (base) collection, through an index rebuilt after changes.
    qsizetype positionOf(const QString &collection, const QString &id) const;
    struct JoinIndex {
        quint64 generation = 0;
        // field -> compared text -> row positions
        QHash<QString, QHash<QString, QList<qsizetype>>> byField;
    };
    const JoinIndex &joinIndex(const QString &collection) const;
    const class Filter &parsedRule(const QString &text) const;

    QString newId() const;
    QString timestamp() const;
    static Reply error(int status, const QString &message, const QJsonObject &data = {});
    static Reply json(const QJsonObject &object, int status = 200);

    HttpServer *m_server;
    quint16 m_port = 0;
    QByteArray m_secret;
    std::optional<QDateTime> m_fixedNow;
    std::chrono::seconds m_tokenLifetime{std::chrono::hours(24 * 7)};
    QMap<QString, QList<QJsonObject>> m_data; // collection name -> records in insertion order
    QHash<QString, QByteArray> m_files;       // "recordId/fileName" -> bytes
    QList<ReceivedRequest> m_requests;
    QList<Injected> m_injected;
    std::vector<std::unique_ptr<RealtimeClient>> m_clients;
    QHash<QString, FakeUser> m_oauthCodes;
    QSet<QString> m_codeVerifiers; // issued by auth-methods
    std::optional<FakeUser> m_browserUser;
    QList<QPair<QString, QString>> m_oauthProviders{
        {QStringLiteral("google"), QStringLiteral("Google")}};
    bool m_legacyFilterEscapes = false;
    // The request whose rules are being checked, for @request.query.* (none outside one).
    mutable const ReceivedRequest *m_ruleRequest = nullptr;
    QHash<QString, std::optional<QString>> m_ruleOverrides; // "collection/ruleName" -> rule
    std::vector<std::unique_ptr<HttpStream>> m_stalled;
    struct Held {
        QPointer<QTcpSocket> socket;
        Reply reply;
    };
    struct Hold {
        QByteArray method;
        QString path;
        QString user;
    };
    std::optional<Hold> m_hold;
    std::vector<Held> m_held;
    // Caches of the data, valid while m_generation is unchanged.
    quint64 m_generation = 1;
    mutable QHash<QString, QPair<quint64, QHash<QString, qsizetype>>> m_idIndex;
    mutable QHash<QString, JoinIndex> m_joinIndex;
    mutable QHash<QString, std::shared_ptr<class Filter>> m_ruleCache;
};

} // namespace hourlune::test
