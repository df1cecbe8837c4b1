#include "features/main/bloc/app/system_zone_watch.h"
#include "features/main/bloc/app/wall_clock.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

using namespace hourlune;
using namespace std::chrono_literals;

class TestWallClock : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void nextMinute_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("next");
        const QDate day(2026, 12, 15);
        // The result lies 5 ms past the boundary, not on it: 10:37:42.300 gives 10:38:00.005.
        QTest::newRow("mid-minute") << QDateTime(day, QTime(10, 37, 42, 300), Qt::UTC)
                                    << QDateTime(day, QTime(10, 38, 0, 5), Qt::UTC);
        // A time exactly on a minute belongs to the minute it begins, so the answer is the one
        // after: 10:38:00.000 gives 10:39:00.005, not 10:38:00.005.
        QTest::newRow("on the boundary") << QDateTime(day, QTime(10, 38), Qt::UTC)
                                         << QDateTime(day, QTime(10, 39, 0, 5), Qt::UTC);
        QTest::newRow("end of the day") << QDateTime(day, QTime(23, 59, 59, 999), Qt::UTC)
                                        << QDateTime(day.addDays(1), QTime(0, 0, 0, 5), Qt::UTC);
        // A zone half an hour off UTC turns its minutes with UTC's.
        const QTimeZone adelaide("Australia/Adelaide");
        QTest::newRow("Adelaide") << QDateTime(day, QTime(9, 5, 30), adelaide)
                                  << QDateTime(day, QTime(9, 6, 0, 5), adelaide);
        // Times before 1970 count as negative milliseconds. Rounding those toward zero would
        // already land on 20:18, and the minute added after it would give 20:19.
        QTest::newRow("before 1970") << QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC)
                                     << QDateTime(QDate(1969, 7, 20), QTime(20, 18, 0, 5), Qt::UTC);
    }
    void nextMinute() {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, next);
        QCOMPARE(WallClock::nextMinute(now), next);
    }

    // The system's alarm rings when the wall clock reaches the moment, not before; cleared, it
    // stays silent; one set in the past rings at once.
    void systemAlarmRingsOnTheWallClock() {
        const std::unique_ptr<WallClock> clock = WallClock::system();
        QSignalSpy rings(clock.get(), &WallClock::alarm);
        const QDateTime at = clock->now().addMSecs(300);
        clock->setAlarm(at);
        QVERIFY(clock->hasAlarm());
        // The 2000 ms are only a ceiling, since wait() returns at the first ring. The two checks
        // of the clock below hold the ring to the 250 ms from the set moment on.
        QVERIFY(rings.wait(2000));
        QVERIFY(clock->now() >= at);
        QVERIFY(clock->now() < at.addMSecs(250));
        // An alarm is spent once it has rung; another needs a new setAlarm().
        QVERIFY(!clock->hasAlarm());

        clock->setAlarm(clock->now().addMSecs(100));
        // No event loop runs between setting and clearing, so this alarm cannot ring before it is
        // cleared. The 300 ms wait below then outlasts its 100 ms.
        clock->clearAlarm();
        QVERIFY(!clock->hasAlarm());
        QVERIFY(!rings.wait(300));

        clock->setAlarm(clock->now().addSecs(-5));
        QVERIFY(rings.wait(1000));
        // The first alarm and the one in the past make two; a late ring of the cleared one would
        // make three.
        QCOMPARE(rings.count(), 2);
    }

    // Without a word of sets of the clock, the alarm rings after the longest wait at most.
    void fallbackRingsEarly() {
        TimerWallClock clock(&QDateTime::currentDateTime, 40ms);
        QSignalSpy rings(&clock, &WallClock::alarm);
        // The moment is 50 s away and the wait ends after 1 s, so a ring in time can only come
        // from the 40 ms limit. Whoever listens must therefore read the clock again and not take a
        // ring as proof that the moment has come.
        clock.setAlarm(clock.now().addSecs(50));
        QVERIFY(rings.wait(1000));
    }

    // The zone link replaced as timedated does (a new link renamed over it) or as ln -sf does
    // (removed, made again) is told once, within a second; other files beside it are not.
    void zoneLinkReplaced_data() {
        QTest::addColumn<bool>("rename");
        QTest::newRow("renamed over") << true;
        QTest::newRow("removed and made again") << false;
    }
    void zoneLinkReplaced() {
        QFETCH(bool, rename);
        QTemporaryDir dir;
        const QString link = dir.filePath(QStringLiteral("localtime"));
        QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Europe/Berlin"), link));
        // No connection of this name was opened, so the bus half stays off and whatever is told
        // below comes from the link.
        SystemZoneWatch watch(link, QDBusConnection(QStringLiteral("no-bus")), QString());
        QVERIFY(watch.watchesLink());
        QVERIFY(!watch.watchesBus());
        QSignalSpy changed(&watch, &SystemZoneWatch::changed);

        QFile other(dir.filePath(QStringLiteral("hostname")));
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("box\n");
        other.close();
        // Waits longer than the settling time, so that a signal held back by it would still be
        // caught.
        QVERIFY(!changed.wait(SystemZoneWatch::kSettleMs + 200));

        if (rename) {
            const QString fresh = dir.filePath(QStringLiteral(".#localtime1234"));
            QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), fresh));
            // std::rename() replaces an existing target in one step, while QFile::rename() refuses
            // to when the target exists.
            QCOMPARE(std::rename(QFile::encodeName(fresh).constData(),
                                 QFile::encodeName(link).constData()),
                     0);
        } else {
            QVERIFY(QFile::remove(link));
            QVERIFY(QFile::link(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), link));
        }
        QVERIFY(changed.wait(1000));
        // Removing and making the link are two changes to the directory. A second signal for the
        // same replacement would arrive within this extra settling time and spoil the count of
        // one.
        QTest::qWait(SystemZoneWatch::kSettleMs + 100);
        QCOMPARE(changed.count(), 1);
    }

    // timedated's report of a new zone is told; its other properties are not.
    void timedatedReport() {
        // A connection of its own lets the test play the service, apart from the shared session
        // bus connection that the watch listens on.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                            QStringLiteral("fake-timedated"));
        if (!bus.isConnected())
            QSKIP("no session bus");
        // The process id keeps the name free for this run when several run on one bus.
        const QString service = QStringLiteral("org.hourlune.TestTimedate%1").arg(::getpid());
        QVERIFY(bus.registerService(service));
        QTemporaryDir dir;
        // The directory stays empty throughout, so the link cannot be the source of a signal here.
        SystemZoneWatch watch(dir.filePath(QStringLiteral("localtime")),
                              QDBusConnection::sessionBus(), service);
        QVERIFY(watch.watchesBus());
        QSignalSpy changed(&watch, &SystemZoneWatch::changed);
        auto report = [&](const QString &interface, const QVariantMap &values,
                          const QStringList &invalidated) {
            QDBusMessage signal =
                QDBusMessage::createSignal(QString::fromLatin1(SystemZoneWatch::kTimedatePath),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("PropertiesChanged"));
            signal << interface << values << invalidated;
            QVERIFY(bus.send(signal));
        };
        report(QStringLiteral("org.freedesktop.timedate1"), {{QStringLiteral("NTP"), true}}, {});
        QVERIFY(!changed.wait(SystemZoneWatch::kSettleMs + 300));
        report(QStringLiteral("org.freedesktop.timedate1"),
               {{QStringLiteral("Timezone"), QStringLiteral("Asia/Tokyo")}}, {});
        QVERIFY(changed.wait(1000));
        // PropertiesChanged may also name a property as invalidated without giving its value; that
        // has to count as a new zone too.
        report(QStringLiteral("org.freedesktop.timedate1"), {}, {QStringLiteral("Timezone")});
        QVERIFY(changed.wait(1000));
        QCOMPARE(changed.count(), 2);
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-timedated"));
    }
};

QTEST_GUILESS_MAIN(TestWallClock)
#include "test_wall_clock.moc"
