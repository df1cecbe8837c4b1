#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <memory>

class QSocketNotifier;

namespace hourlune {

// Tells, within a fraction of a second, that the system's time zone may have changed: timedated
// reports a new `Timezone` over D-Bus, or the zone link (/etc/localtime) or /etc/timezone beside
// it is replaced. Both are watched: a link replaced by hand never reaches timedated. Nothing
// here wakes the app unless one of them changes.
class SystemZoneWatch : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kTimedateService = "org.freedesktop.timedate1";
    static constexpr const char *kTimedatePath = "/org/freedesktop/timedate1";
    // A link is replaced in steps (removed, then made again): one report once they are done.
    static constexpr int kSettleMs = 150;

    explicit SystemZoneWatch(QObject *parent = nullptr);
    // Tests: the link watched and the bus and service timedated is looked for on.
    SystemZoneWatch(const QString &zoneLink, const QDBusConnection &bus, const QString &service,
                    QObject *parent = nullptr);
    ~SystemZoneWatch() override;

    bool watchesLink() const { return m_inotify >= 0; }
    bool watchesBus() const { return m_onBus; }

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void _onProperties(const QString &interface, const QVariantMap &changed,
                       const QStringList &invalidated);

private:
    void _onLinkEvents();

    QString m_linkName;
    int m_inotify = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    bool m_onBus = false;
    QTimer m_settle;
};

} // namespace hourlune
