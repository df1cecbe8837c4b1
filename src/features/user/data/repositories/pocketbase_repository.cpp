#include "features/user/data/repositories/pocketbase_repository.h"

#include "build_config.h"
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
    if (m_options.useBuildBaseUrl && m_options.baseUrl.isEmpty())
        m_options.baseUrl = QString::fromUtf8(build::kBackendBaseUrl);
    if (!m_options.keyring)
        m_options.keyring = std::make_shared<SystemKeyring>(QString::fromLatin1(kKeyringService));
    m_storage = std::make_unique<TokenStorage>(m_options.keyring);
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

QCoro::Task<> PocketBaseRepository::_init() {
    QPointer<PocketBaseRepository> self(this);
    // Without a backend there is nothing to sign in to: the keyring is left alone.
    QString text;
    if (!m_options.baseUrl.isEmpty()) {
        auto read = m_storage->read();
        text = co_await std::move(read);
    }
    if (!self)
        co_return;
    Log::instance().log(QStringLiteral("PB_TOKEN: %1").arg(text.size()));

    m_authStore = new AuthStore(this);
    TokenStorage *storage = m_storage.get();
    m_authStore->setCallbacks(
        [storage](QString persisted) -> QCoro::Task<> {
            Log::instance().log(QStringLiteral("SAVING TOKEN: %1").arg(persisted.size()));
            auto task = storage->write(persisted);
            co_await std::move(task);
        },
        [storage]() -> QCoro::Task<> {
            auto remove = storage->remove();
            co_await std::move(remove);
        });
    m_authStore->loadFromText(text);

    m_client = new PocketBaseClient(m_options.baseUrl, m_authStore, m_options.nam, this);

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

} // namespace hourlune
