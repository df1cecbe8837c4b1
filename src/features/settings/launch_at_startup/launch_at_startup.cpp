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
    QString method = QStringLiteral("launchAtStartupIsEnabled");
    const QCborValue answer = co_await m_channel.invokeMethod(std::move(method), QCborValue());
    if (!answer.isBool())
        throw Failure(QStringLiteral("launchAtStartupIsEnabled gave no answer"));
    co_return answer.toBool();
}

QCoro::Task<bool> LaunchAtStartup::enable() const {
    // Each co_await stands alone in its statement: GCC 12 miscompiles it inside conditions.
    const bool enabled = co_await isEnabled();
    if (!enabled)
        co_await setEnabled(true);
    co_return true;
}

QCoro::Task<bool> LaunchAtStartup::disable() const {
    const bool enabled = co_await isEnabled();
    if (enabled)
        co_await setEnabled(false);
    co_return true;
}

QCoro::Task<> LaunchAtStartup::setEnabled(bool enabled) const {
    QCborMap arguments;
    arguments.insert(QStringLiteral("setEnabledValue"), enabled);
    QString method = QStringLiteral("launchAtStartupSetEnabled");
    co_await m_channel.invokeMethod(std::move(method), std::move(arguments));
}

} // namespace hourlune
