/*
 * Supplies the build's name and version constants and passes launch-at-login requests to the
 * process-wide LaunchAtStartup instance. setupLaunchAtStart gives that instance its name and path;
 * the other two coroutines await its answer and let its exceptions through.
 */
#include "features/settings/services/app_service.h"

#include "build_config.h"
#include "features/settings/launch_at_startup/launch_at_startup.h"

#include <QCoreApplication>

namespace hourlune {

AppService::AppService(QObject *parent)
    : QObject(parent) {}

PackageInfo AppService::packageInfo() {
    return {QString::fromUtf8(build::kAppName), QString::fromUtf8(build::kVersion),
            QString::fromUtf8(build::kBuildNumber)};
}

QCoro::Task<> AppService::setupLaunchAtStart() {
    const PackageInfo info = packageInfo();
    // applicationFilePath() needs the QCoreApplication object, so this must run after that has
    // been created.
    LaunchAtStartup::instance().setup(info.appName, QCoreApplication::applicationFilePath());
    co_return;
}

QCoro::Task<> AppService::toggleLaunchAtStartup(bool enabled) const {
    // The awaited bool is ignored because enable() and disable() both report true; a failure shows
    // only as an exception.
    if (enabled) {
        auto enable = LaunchAtStartup::instance().enable();
        co_await std::move(enable);
    } else {
        auto disable = LaunchAtStartup::instance().disable();
        co_await std::move(disable);
    }
}

QCoro::Task<bool> AppService::isLaunchAtStartupEnabled() const {
    auto check = LaunchAtStartup::instance().isEnabled();
    const bool enabled = co_await std::move(check);
    co_return enabled;
}

} // namespace hourlune
