#pragma once

#include "features/user/data/client/completer.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace hourlune {

class AuthStore;
class Keyring;
class PocketBaseClient;
class TokenStorage;

// What the backend connection is made from; the defaults are the app's.
struct PocketBaseOptions {
    QString baseUrl;                  // the environment file's, else the build's, when not given
    std::shared_ptr<Keyring> keyring; // the system keyring ("Hourlune") when not given
    QNetworkAccessManager *nam = nullptr;
    bool useBuildBaseUrl = true; // false: take `baseUrl` even when empty
    // The present moment (UTC) the sign-in's expiry is judged by; the system clock when not set.
    // Tests that fix the server's clock fix this one to the same moment.
    std::function<QDateTime()> clock;

    static PocketBaseOptions defaults();
};

// Owns the one backend client: restores the stored sign-in, checks it, and only then hands the
// client out through `pb`.
class PocketBaseRepository : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kKeyringService = "Hourlune";

    explicit PocketBaseRepository(PocketBaseOptions options = PocketBaseOptions::defaults(),
                                  QObject *parent = nullptr);
    ~PocketBaseRepository() override;

    // The backend's address; "" when none is set (friends are off).
    QString baseUrl() const { return m_options.baseUrl; }
    // Why friends are off (no address, or one that is refused); "" when the address is usable.
    QString backendProblem() const { return m_backendProblem; }
    // True when friends are off because the address set is refused (not merely missing).
    bool backendRefused() const { return !m_backendProblem.isEmpty() && !baseUrl().isEmpty(); }

    // The ready client; always the same one once `_init` has finished.
    QCoro::Task<PocketBaseClient *> pb() const;

    // Points the app at another backend (or, with "", at none): the sign-in with the old one is
    // cleared (its kept copy removed), and from then on `pb` hands out a new client for the new
    // address. A client handed out before keeps working for its caller, signed out. Emits
    // backendChanged() once the new client is ready.
    QCoro::Task<> setBaseUrl(QString baseUrl);

    // For tests and shutdown: every queued write of the sign-in has finished.
    QCoro::Task<> flush();

    // After the backend rejected the token: one auth-refresh, shared by every caller that asks
    // while it runs. True when the token was renewed; otherwise the sign-in is cleared (the
    // stored entry removed), sessionEnded() is emitted and the result is false.
    QCoro::Task<bool> recoverAuth();

Q_SIGNALS:
    // The backend no longer accepts the sign-in and it was cleared.
    void sessionEnded();
    // setBaseUrl() finished: another server (baseUrl(), backendProblem() say which).
    void backendChanged();

private:
    QCoro::Task<> _init();
    AuthStore *makeAuthStore();
    QCoro::Task<> _recoverAuth(Completer<bool> done);

    PocketBaseOptions m_options;
    QString m_backendProblem;
    std::unique_ptr<TokenStorage> m_storage;
    AuthStore *m_authStore = nullptr;
    PocketBaseClient *m_client = nullptr;
    Completer<PocketBaseClient *> m_ready;
    // Set while setBaseUrl() runs: the next client, handed out once it is made.
    std::optional<Completer<PocketBaseClient *>> m_switching;
    std::optional<Completer<bool>> m_recovering;
};

} // namespace hourlune
