/*
 * Asks the host over a method channel whether launch at login is on, and tells it to change that.
 * enable() and disable() await isEnabled() first and go on to setEnabled() only when the answer
 * differs from what is wanted. The name and path kept by setup() take no part in these calls.
 */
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
    auto invokeMethod = m_channel.invokeMethod(std::move(method), QCborValue());
    const QCborValue answer = co_await std::move(invokeMethod);
    // A success can carry null or no value at all. toBool() would turn that into false, and
    // disable() would then take the unknown state for "already off" and send nothing.
    if (!answer.isBool())
        throw Failure(QStringLiteral("launchAtStartupIsEnabled gave no answer"));
    co_return answer.toBool();
}

QCoro::Task<bool> LaunchAtStartup::enable() const {
    auto isEnabledTask = isEnabled();
    const bool enabled = co_await std::move(isEnabledTask);
    // If isEnabled() throws, the exception leaves here and no change is requested.
    if (!enabled) {
        auto setEnabledTask = setEnabled(true);
        co_await std::move(setEnabledTask);
    }
    co_return true;
}

QCoro::Task<bool> LaunchAtStartup::disable() const {
    auto isEnabledTask = isEnabled();
    const bool enabled = co_await std::move(isEnabledTask);
    if (enabled) {
        auto setEnabledTask = setEnabled(false);
        co_await std::move(setEnabledTask);
    }
    co_return true;
}

QCoro::Task<> LaunchAtStartup::setEnabled(bool enabled) const {
    QCborMap arguments;
    arguments.insert(QStringLiteral("setEnabledValue"), enabled);
    QString method = QStringLiteral("launchAtStartupSetEnabled");
    auto invokeMethod = m_channel.invokeMethod(std::move(method), std::move(arguments));
    // The answer's value is dropped; a refusal by the host arrives as an exception from
    // decodeEnvelope and passes through to the caller of enable() or disable().
    co_await std::move(invokeMethod);
}

} // namespace hourlune
