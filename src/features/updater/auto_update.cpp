/*
 * Switches on update checking in one pass: the platform test comes first, then the base address
 * from Env, and only when both allow it is an Updater touched. The Updater and the platform test
 * sit in function-local statics, which the two setters replace for the rest of the run. A pointer
 * set here is borrowed and never deleted.
 */
#include "features/updater/auto_update.h"

#include "features/config/env.h"
#include "features/diagnostics/log.h"
#include "features/updater/updater.h"

namespace hourlune {

namespace {
Updater *&updaterSlot() {
    static Updater *updater = nullptr;
    return updater;
}

std::function<bool()> &isDesktopSlot() {
    static std::function<bool()> isDesktop = [] {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
        return false;
#else
        return true;
#endif
    };
    return isDesktop;
}
} // namespace

void AutoUpdate::setUpdater(Updater *updater) {
    updaterSlot() = updater;
}

void AutoUpdate::setIsDesktop(std::function<bool()> isDesktop) {
    isDesktopSlot() = std::move(isDesktop);
}

QString AutoUpdate::feedUrl(const QString &baseUrl) {
    return baseUrl + QLatin1String(kFeedFile);
}

QCoro::Task<> AutoUpdate::checkUpdates() {
    if (!isDesktopSlot()())
        co_return;
    const QString base = Env::instance().get(QStringLiteral("UPDATER_STATIC_URL"));
    if (base.trimmed().isEmpty()) {
        // An empty value would make the feed a bare relative "appcast.xml".
        Log::instance().log(QStringLiteral("Update check is off: UPDATER_STATIC_URL is empty"),
                            LogLevel::Info);
        co_return;
    }
    Updater &updater = updaterSlot() ? *updaterSlot() : Updater::instance();
    // A base ending in "updates" gives "updatesappcast.xml", so the configured value has to bring
    // its own trailing slash.
    updater.setFeedUrl(QUrl(feedUrl(base.trimmed())));
    updater.checkForUpdatesInBackground();
    updater.setScheduledCheckInterval(kCheckInterval);
    co_return;
}

} // namespace hourlune
