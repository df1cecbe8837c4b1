#pragma once

#include <QDBusConnection>
#include <QString>

namespace hourlune {

// A message in the desktop's notification area.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;
    virtual void notify(const QString &summary, const QString &body) = 0;
};

// Through the org.freedesktop.Notifications service of the session bus, as every Linux desktop
// offers it. Sent without waiting; a desktop without the service is logged, nothing more.
class FreedesktopNotifications final : public DesktopNotifications {
public:
    explicit FreedesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus());
    void notify(const QString &summary, const QString &body) override;

private:
    QDBusConnection m_bus;
};

} // namespace hourlune
