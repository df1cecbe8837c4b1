/*
 * Persists the sign-in text through a Keyring and carries over a copy found in the preferences.
 * Reads, writes and removals share one flag, m_persistent: the first keyring failure clears it,
 * and later calls then leave the keyring alone.
 */
#include "features/user/data/storage/token_storage.h"

#include "features/diagnostics/log.h"

#include <QSettings>

namespace hourlune {

namespace {
QString keyName() {
    return QString::fromLatin1(TokenStorage::kKey);
}
} // namespace

TokenStorage::TokenStorage(std::shared_ptr<Keyring> keyring)
    : m_keyring(std::move(keyring)) {}

// Nothing sets the flag back, so the warning is logged once per object.
void TokenStorage::markUnavailable() {
    if (!m_persistent)
        return;
    m_persistent = false;
    Log::instance().warning(
        QStringLiteral("The system keyring is not available: the sign-in lasts for this run only"));
}

QCoro::Task<QString> TokenStorage::read() {
    Keyring::ReadResult stored;
    if (m_persistent) {
        auto readTask = m_keyring->read(keyName());
        stored = co_await std::move(readTask);
    }
    // An entry that is present but empty is treated like a missing one, and the preferences are
    // tried next.
    if (stored.status == Keyring::Status::Ok && !stored.value.isEmpty())
        co_return stored.value;
    if (stored.status == Keyring::Status::Unavailable)
        markUnavailable();

    // Older versions kept the text in the preferences.
    QString legacy;
    {
        QSettings settings;
        legacy = settings.value(keyName()).toString();
    }
    if (legacy.isEmpty() || !m_persistent)
        co_return legacy;
    // The keyring is written before the preferences are cleared. If the write fails, the old copy
    // stays and the next run can find it again.
    auto task = m_keyring->write(keyName(), legacy);
    const auto written = co_await std::move(task);
    if (written == Keyring::Status::Ok) {
        QSettings settings;
        settings.remove(keyName());
        settings.sync();
        Log::instance().log(QStringLiteral("Moved the stored sign-in into the keyring"));
    } else {
        markUnavailable();
    }
    co_return legacy;
}

QCoro::Task<> TokenStorage::write(QString text) {
    if (!m_persistent)
        co_return;
    auto task2 = m_keyring->write(keyName(), text);
    const Keyring::Status written = co_await std::move(task2);
    if (written != Keyring::Status::Ok)
        markUnavailable();
}

QCoro::Task<> TokenStorage::remove() {
    {
        // A clear-text copy left by an older version must not bring the sign-in back.
        QSettings settings;
        // Done before the check of m_persistent, so this copy goes even when the keyring is out of
        // use.
        if (settings.contains(keyName())) {
            settings.remove(keyName());
            settings.sync();
        }
    }
    if (!m_persistent)
        co_return;
    auto task3 = m_keyring->remove(keyName());
    const Keyring::Status removed = co_await std::move(task3);
    if (removed != Keyring::Status::Ok)
        markUnavailable();
}

} // namespace hourlune
