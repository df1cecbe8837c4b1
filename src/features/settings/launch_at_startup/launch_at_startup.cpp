#include "features/settings/launch_at_startup/launch_at_startup.h"

#include <QCborMap>

namespace hourlune {

LaunchAtStartup &LaunchAtStartup::instance() {
    static LaunchAtStartup facility;
    return facility;
}

LaunchAtStartup::LaunchAtStartup()
    : m_channel(QStringLiteral("launch_at_startup")) {}

void LaunchAtStartup::setup(QString appName, QString appPath) {
    m_appName = std::move(appName);
    m_appPath = std::move(appPath);
}

QCoro::Task<bool> LaunchAtStartup::isEnabled() const {
    const QCborValue answer =
        co_await m_channel.invokeMethod(QStringLiteral("launchAtStartupIsEnabled"));
    if (!answer.isBool())
        throw Failure(QStringLiteral("launchAtStartupIsEnabled gave no answer"));
    co_return answer.toBool();
}

QCoro::Task<bool> LaunchAtStartup::enable() const {
    if (!co_await isEnabled())
        co_await setEnabled(true);
    co_return true;
}

QCoro::Task<bool> LaunchAtStartup::disable() const {
    if (co_await isEnabled())
        co_await setEnabled(false);
    co_return true;
}

QCoro::Task<> LaunchAtStartup::setEnabled(bool enabled) const {
    QCborMap arguments;
    arguments.insert(QStringLiteral("setEnabledValue"), enabled);
    co_await m_channel.invokeMethod(QStringLiteral("launchAtStartupSetEnabled"), arguments);
}

} // namespace hourlune
