/*
 * Owns the backend client and its auth store and hands the client out through pb(), which waits on
 * m_ready until _init() has restored and checked the saved sign-in. setBaseUrl() replaces m_ready,
 * so callers wait for the new client during a switch. The store saves and removes the sign-in
 * through callbacks into TokenStorage. When the backend rejects a token, the client calls
 * recoverAuth(), whose callers share one refresh. The coroutines that use members after waiting
 * hold a QPointer to the repository and check it first, since it may be gone by then.
 */
#include "features/user/data/repositories/pocketbase_repository.h"

#include "features/config/backend_address.h"
#include "features/diagnostics/log.h"
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/storage/keyring.h"
#include "features/user/data/storage/token_storage.h"

#include <QPointer>

namespace hourlune {

PocketBaseOptions PocketBaseOptions::defaults() {
    return {};
}

PocketBaseRepository::PocketBaseRepository(PocketBaseOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    // The app's own address is looked up only when none was given and the options allow it. With
    // `useBuildBaseUrl` false an empty address stays empty and means no backend.
    if (m_options.useBuildBaseUrl && m_options.baseUrl.isEmpty()) {
        const BackendAddress address = backendAddress();
        m_options.baseUrl = address.url;
        m_backendProblem = address.problem;
    } else {
        m_backendProblem = backendAddressProblem(m_options.baseUrl);
    }
    if (!m_options.keyring)
        m_options.keyring = std::make_shared<SystemKeyring>(QString::fromLatin1(kKeyringService));
    m_storage = std::make_unique<TokenStorage>(m_options.keyring);
    // Has to come last: _init() runs at once up to its first wait and already uses the options,
    // the backend problem and the storage.
    _init();
}

PocketBaseRepository::~PocketBaseRepository() = default;

QCoro::Task<PocketBaseClient *> PocketBaseRepository::pb() const {
    return m_ready.future();
}

QCoro::Task<> PocketBaseRepository::flush() {
    auto pbTask = pb();
    auto *client = co_await std::move(pbTask);
    auto idle = client->authStore().idle();
    co_await std::move(idle);
}

AuthStore *PocketBaseRepository::makeAuthStore() {
    auto *store = new AuthStore(this);
    if (m_options.clock)
        store->setClock(m_options.clock);
    TokenStorage *storage = m_storage.get();
    store->setCallbacks(
        [storage](QString persisted) -> QCoro::Task<> {
            // Only the length is logged, because the text itself carries the sign-in token.
            Log::instance().log(QStringLiteral("SAVING TOKEN: %1").arg(persisted.size()));
            auto task = storage->write(persisted);
            co_await std::move(task);
        },
        [storage]() -> QCoro::Task<> {
            auto remove = storage->remove();
            co_await std::move(remove);
        });
    return store;
}

QCoro::Task<> PocketBaseRepository::setBaseUrl(QString baseUrl) {
    QPointer<PocketBaseRepository> self(this);
    auto pbTask = pb();
    auto *old = co_await std::move(pbTask);
    if (!self)
        co_return;
    // Callers asking from now on wait for the new client.
    m_switching.emplace();
    m_ready = *m_switching;
    // Signed out of the old server: its token goes, with the kept copy. The old store is then
    // cut off from storage, so a late reply to a request of the old client saves nothing.
    old->authStore().clear();
    // The removal that clear() queued still goes through the callbacks, so they are taken off only
    // when the queue is empty.
    auto draining = old->authStore().idle();
    co_await std::move(draining);
    if (!self)
        co_return;
    old->authStore().setCallbacks({}, {});
    // recoverAuth() works on the client that pb() hands out, so a late rejection from the old
    // server would otherwise refresh or clear the sign-in with the new one.
    old->setAuthRejectedHandler({});

    m_options.baseUrl = baseUrl.trimmed();
    m_backendProblem = backendAddressProblem(m_options.baseUrl);
    // An empty address is a choice, not a mistake, and gets no warning.
    if (!m_backendProblem.isEmpty() && !m_options.baseUrl.isEmpty())
        Log::instance().warning(m_backendProblem);
    // The old store and client are replaced here but not deleted, as callers may still hold them.
    m_authStore = makeAuthStore();
    m_client = new PocketBaseClient(m_options.baseUrl, m_authStore, m_options.nam, this);
    m_client->setAuthRejectedHandler([this] { return recoverAuth(); });
    Log::instance().log(
        QStringLiteral("Backend changed to %1")
            .arg(m_options.baseUrl.isEmpty() ? QStringLiteral("none") : m_options.baseUrl));
    // The copy shares its result with m_ready. Holding it allows m_switching to be cleared before
    // the waiting callers go on.
    Completer<PocketBaseClient *> ready = *m_switching;
    m_switching.reset();
    ready.complete(m_client);
    Q_EMIT backendChanged();
}

QCoro::Task<> PocketBaseRepository::_init() {
    QPointer<PocketBaseRepository> self(this);
    // Without a backend (or with one the client refuses) there is nothing to sign in to: the
    // keyring is left alone.
    QString text;
    if (m_backendProblem.isEmpty()) {
        auto read = m_storage->read();
        text = co_await std::move(read);
    } else if (!m_options.baseUrl.isEmpty()) {
        Log::instance().warning(m_backendProblem);
    }
    if (!self)
        co_return;
    Log::instance().log(QStringLiteral("PB_TOKEN: %1").arg(text.size()));

    m_authStore = makeAuthStore();
    m_authStore->loadFromText(text);

    m_client = new PocketBaseClient(m_options.baseUrl, m_authStore, m_options.nam, this);
    m_client->setAuthRejectedHandler([this] { return recoverAuth(); });

    // A stored sign-in that is no longer valid gets one refresh before anyone receives the client.
    // If that fails the sign-in is cleared and the client is handed out signed out, so pb() does
    // not stay waiting. m_client is used directly, because pb() would wait for the m_ready that is
    // completed only below.
    if (!m_authStore->isValid() && m_authStore->recordKind() != AuthStore::RecordKind::None) {
        try {
            auto task2 = m_client->authRefresh(QStringLiteral("users"));
            co_await std::move(task2);
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            Log::instance().log(
                QStringLiteral("Error refreshing token: %1").arg(QString::fromUtf8(error.what())));
            m_authStore->clear();
        }
        if (!self)
            co_return;
    }
    m_ready.complete(m_client);
}

QCoro::Task<bool> PocketBaseRepository::recoverAuth() {
    if (!m_recovering) {
        m_recovering.emplace();
        _recoverAuth(*m_recovering);
    }
    const Completer<bool> running = *m_recovering;
    auto waiting = running.future();
    co_return co_await std::move(waiting);
}

QCoro::Task<> PocketBaseRepository::_recoverAuth(Completer<bool> done) {
    QPointer<PocketBaseRepository> self(this);
    bool renewed = false;
    auto pbTask = pb();
    auto *client = co_await std::move(pbTask);
    if (!self)
        co_return;
    // Without a token there is nothing to renew, and the result stays false.
    if (!client->authStore().token().isEmpty()) {
        try {
            auto refreshing = client->authRefresh(QStringLiteral("users"));
            co_await std::move(refreshing);
            renewed = true;
        } catch (const std::exception &error) {
            if (!self)
                co_return;
            Log::instance().log(
                QStringLiteral("Error refreshing token: %1").arg(QString::fromUtf8(error.what())));
        }
    }
    if (!self)
        co_return;
    // Cleared before the result is given out, so a caller that is rejected again starts a new
    // refresh instead of joining the finished one.
    m_recovering.reset();
    // If the token is already gone, for instance after a logout during the refresh, no session is
    // left to end and no signal is sent.
    if (!renewed && !client->authStore().token().isEmpty()) {
        client->authStore().clear();
        Q_EMIT sessionEnded();
    }
    done.complete(renewed);
}

} // namespace hourlune
