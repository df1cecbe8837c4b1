#pragma once

#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/record_model.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>
#include <vector>

class QNetworkAccessManager;

namespace hourlune {

class RealtimeConnection;

struct ListResult {
    int page = 0;
    int perPage = 0;
    int totalItems = 0;
    int totalPages = 0;
    std::vector<RecordModel> items;
};

// The record and token an auth call returned (already saved into the auth store).
struct AuthResult {
    QString token;
    RecordModel record;
};

// Query options of a list request.
struct ListOptions {
    QString filter;
    QString expand;
    QString fields;
    bool skipTotal = false;
    // Extra query parameters, for list rules that read them (@request.query.<name>).
    std::vector<std::pair<QString, QString>> params;
};

struct AuthProvider {
    QString name;
    QString authUrl;
    QString codeVerifier;
    QString displayName; // the server's words for it ("Google"); "" when it gave none
};

// Our client of the PocketBase REST API. Every call fails with PocketBaseError: the HTTP status
// and reply object for replies >= 400, status 0 when the server cannot be reached. Nothing is
// retried. With no base URL every call fails at once and nothing is sent.
class PocketBaseClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kFullListPageSize = 500;

    // `nam` is not owned (one is made when none is given).
    PocketBaseClient(QString baseUrl, AuthStore *authStore, QNetworkAccessManager *nam = nullptr,
                     QObject *parent = nullptr);

    const QString &baseUrl() const { return m_baseUrl; }
    AuthStore &authStore() const { return *m_authStore; }

    QCoro::Task<ListResult> getList(QString collection, int page, int perPage,
                                    ListOptions options = {});
    // Pages of 500 until a short page; pages joined in order.
    QCoro::Task<std::vector<RecordModel>> getFullList(QString collection, ListOptions options = {});
    // The first record of a one-record page; an empty page fails with status 404.
    QCoro::Task<RecordModel> getFirstListItem(QString collection, QString filter);

    QCoro::Task<RecordModel> create(QString collection, nlohmann::ordered_json body);
    // Replaces (and persists) the auth store's record when the updated record is the own one.
    // `expand` names relations the answer brings expanded.
    QCoro::Task<RecordModel> update(QString collection, QString id, nlohmann::ordered_json body,
                                    QString expand = {});
    QCoro::Task<> remove(QString collection, QString id);

    QCoro::Task<AuthResult> authRefresh(QString collection);
    QCoro::Task<std::vector<AuthProvider>> listAuthProviders(QString collection);

    // The all-in-one OAuth2 flow: the provider's address (state = the realtime client id) is
    // handed to `openUrl`, and the "@oauth2" message completes the sign-in. Waits as long as the
    // realtime connection lives.
    using UrlCallback = std::function<void(const QUrl &)>;
    QCoro::Task<AuthResult> authWithOAuth2(QString collection, QString provider,
                                           UrlCallback openUrl);

    // Called when the backend answers 401 to a request that carried the token; true when the
    // token was renewed (the request is then sent once more), false to let the 401 through.
    using AuthRejectedHandler = std::function<QCoro::Task<bool>()>;
    void setAuthRejectedHandler(AuthRejectedHandler handler) {
        m_onAuthRejected = std::move(handler);
    }

    // How long the realtime connection may take to say PB_CONNECT.
    void setRealtimeConnectTimeout(std::chrono::milliseconds timeout) {
        m_realtimeTimeout = timeout;
    }

    // A new realtime (SSE) connection to this backend, not yet opened.
    std::unique_ptr<RealtimeConnection> realtimeConnection(QObject *parent = nullptr) const;
    std::chrono::milliseconds realtimeConnectTimeout() const { return m_realtimeTimeout; }
    // Replaces the subscriptions of a realtime client; binds the signed-in user to it.
    QCoro::Task<> subscribe(QString clientId, QStringList topics);

    using Query = std::vector<std::pair<QString, QString>>;
    // Low level: one request. Returns the reply's JSON (an empty object for an empty body).
    QCoro::Task<nlohmann::ordered_json> send(QByteArray method, QString path, Query query = {},
                                             std::optional<nlohmann::ordered_json> body = {});

    // `{c}` path pieces, percent-encoded.
    static QString recordsPath(const QString &collection);
    static QString collectionPath(const QString &collection);
    QUrl buildUrl(const QString &path, const Query &query = {}) const;

private:
    // Replies at least this long are parsed on a worker thread.
    static constexpr qsizetype kParseOnWorkerBytes = 64 * 1024;

    struct Body {
        int status = 0;
        QByteArray bytes;
    };
    // One request; its success reply.
    QCoro::Task<Body> sendForBody(QByteArray method, QString path, Query query = {},
                                  std::optional<nlohmann::ordered_json> body = {});
    void requireBaseUrl() const;
    AuthResult saveAuthResponse(const nlohmann::ordered_json &reply);

    QString m_baseUrl;
    AuthStore *m_authStore;
    QNetworkAccessManager *m_nam;
    std::chrono::milliseconds m_realtimeTimeout{15000};
    AuthRejectedHandler m_onAuthRejected;
};

// The code of an "@oauth2" message, after checking its state against our realtime client id.
// Throws Failure("State parameters don't match.") or ("OAuth2 redirect error or missing code.").
QString oauth2CodeFrom(const QByteArray &message, const QString &clientId);

// A value in a query string the way encodeURIComponent writes it.
QByteArray encodeQueryValue(const QString &value);

// https, or http to this computer only.
bool isSecureAddress(const QUrl &url);

// Why the client refuses to talk to `baseUrl` (none configured, or not secure); "" when it is fine.
QString backendAddressProblem(const QString &baseUrl);

// The provider's sign-in address as the backend wrote it, with only "redirect_uri" and "state"
// set (added when missing).
QUrl signInAddress(const QString &authUrl, const QString &redirectUrl, const QString &state);

} // namespace hourlune
