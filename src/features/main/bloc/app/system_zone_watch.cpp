/*
 * Merges two sources of zone changes into the one signal `changed`: inotify events from the folder
 * of the zone link, and property changes announced on D-Bus. Neither emits it directly; both start
 * the same single-shot timer, and starting it again begins the wait anew, so a burst of events
 * ends in one signal after the last of them. Where one source cannot be set up, the other works
 * alone.
 */
#include "features/main/bloc/app/system_zone_watch.h"

#include <QDir>
#include <QFileInfo>
#include <QSocketNotifier>

#ifdef Q_OS_LINUX
#include <sys/inotify.h>
#include <unistd.h>
#endif

namespace hourlune {

namespace {

constexpr const char *kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char *kTimedateInterface = "org.freedesktop.timedate1";
constexpr const char *kZoneProperty = "Timezone";

} // namespace

SystemZoneWatch::SystemZoneWatch(QObject *parent)
    : SystemZoneWatch(QStringLiteral("/etc/localtime"), QDBusConnection::systemBus(),
                      QString::fromLatin1(kTimedateService), parent) {}

SystemZoneWatch::SystemZoneWatch(const QString &zoneLink, const QDBusConnection &bus,
                                 const QString &service, QObject *parent)
    : QObject(parent)
    , m_linkName(QFileInfo(zoneLink).fileName()) {
    m_settle.setSingleShot(true);
    m_settle.setInterval(kSettleMs);
    connect(&m_settle, &QTimer::timeout, this, &SystemZoneWatch::changed);

#ifdef Q_OS_LINUX
    // The folder, not the link: a watch on the link follows it to the zone file, which a new
    // link leaves untouched.
    const QByteArray folder = QFile::encodeName(QFileInfo(zoneLink).absolutePath());
    // Non-blocking, because _onLinkEvents reads until nothing is left; a blocking read would hang
    // the event loop there.
    m_inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_inotify >= 0 &&
        ::inotify_add_watch(m_inotify, folder.constData(),
                            IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_CLOSE_WRITE) < 0) {
        ::close(m_inotify);
        // -1 stands for no watch: watchesLink, the notifier below and the destructor go by it.
        m_inotify = -1;
    }
    if (m_inotify >= 0) {
        m_notifier = std::make_unique<QSocketNotifier>(m_inotify, QSocketNotifier::Read);
        connect(m_notifier.get(), &QSocketNotifier::activated, this,
                &SystemZoneWatch::_onLinkEvents);
    }
#endif

    // Subscribing starts nothing: timedated runs only while asked, and reports a zone it set.
    QDBusConnection watched(bus);
    if (watched.isConnected())
        m_onBus = watched.connect(service, QString::fromLatin1(kTimedatePath),
                                  QString::fromLatin1(kPropertiesInterface),
                                  QStringLiteral("PropertiesChanged"), this,
                                  SLOT(_onProperties(QString, QVariantMap, QStringList)));
}

SystemZoneWatch::~SystemZoneWatch() {
    // The notifier goes first, so that it does not watch a descriptor that is already closed.
    m_notifier.reset();
#ifdef Q_OS_LINUX
    if (m_inotify >= 0)
        ::close(m_inotify);
#endif
}

void SystemZoneWatch::_onProperties(const QString &interface, const QVariantMap &changed,
                                    const QStringList &invalidated) {
    const QString zone = QString::fromLatin1(kZoneProperty);
    // A service may announce a property as invalidated without sending its value. The value is not
    // used here, so both forms count.
    if (interface == QLatin1String(kTimedateInterface) &&
        (changed.contains(zone) || invalidated.contains(zone)))
        m_settle.start();
}

void SystemZoneWatch::_onLinkEvents() {
#ifdef Q_OS_LINUX
    alignas(inotify_event) char buffer[4096];
    bool relevant = false;
    for (;;) {
        const ssize_t got = ::read(m_inotify, buffer, sizeof buffer);
        if (got <= 0)
            break;
        // One read may return several records of different lengths: each is a header followed by
        // `len` bytes of name, padding included. An event without a name has a `len` of 0 and is
        // skipped.
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            if (event->len > 0) {
                const QString name = QFile::decodeName(event->name);
                if (name == m_linkName || name == QLatin1String("timezone"))
                    relevant = true;
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
    if (relevant)
        m_settle.start();
#endif
}

} // namespace hourlune
