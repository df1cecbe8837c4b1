/*
 * Posts a desktop notification as an asynchronous D-Bus call and returns without waiting for the
 * answer. The reply is looked at later, from the event loop, and only to log a failure.
 */
#include "features/places/data/device/desktop_notifications.h"

#include "features/diagnostics/log.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

namespace hourlune {

FreedesktopNotifications::FreedesktopNotifications(QDBusConnection bus)
    : m_bus(std::move(bus)) {}

void FreedesktopNotifications::notify(const QString &summary, const QString &body) {
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    // The body is plain text: servers that speak markup must not read a place name as such.
    QString plain = body.toHtmlEscaped();
    const QVariantMap hints{
        {QStringLiteral("desktop-entry"), QStringLiteral("org.hourlune.Hourlune")},
        {QStringLiteral("category"), QStringLiteral("presence")}};
    // QtDBus derives the call's signature from these C++ types, so order and casts must give the
    // service's susssasa{sv}i. The id 0 asks for a new notification instead of replacing one, and
    // -1 leaves the expiry to the server.
    call << QStringLiteral("Hourlune") << uint(0) << QStringLiteral("org.hourlune.Hourlune")
         << summary << plain << QStringList() << hints << int(-1);
    // Without a parent, the watcher belongs to nobody until its handler ends in deleteLater().
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call));
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [](QDBusPendingCallWatcher *done) {
            const QDBusPendingReply<uint> reply = *done;
            if (reply.isError())
                Log::instance().warning(QStringLiteral("Desktop notification not shown: %1")
                                            .arg(reply.error().message()));
            done->deleteLater();
        });
}

} // namespace hourlune
