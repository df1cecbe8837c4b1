#pragma once

#include "features/settings/launch_at_startup/method_channel.h"

#include <QString>

namespace hourlune {

// Launch at login as the library sees it: every answer comes from the host over the
// "launch_at_startup" channel.
class LaunchAtStartup {
public:
    static LaunchAtStartup &instance();

    void setup(QString appName, QString appPath);
    QString appName() const { return m_appName; }
    QString appPath() const { return m_appPath; }

    // Throws when the host gives no boolean (no handler, an error, or a null answer).
    QCoro::Task<bool> isEnabled() const;
    // Each asks first and sends a change only when it is needed; both report true.
    QCoro::Task<bool> enable() const;
    QCoro::Task<bool> disable() const;

private:
    LaunchAtStartup();
    QCoro::Task<> setEnabled(bool enabled) const;

    MethodChannel m_channel;
    QString m_appName;
    QString m_appPath;
};

} // namespace hourlune
