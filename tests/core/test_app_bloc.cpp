#include "features/main/bloc/app/app_bloc.h"
#include "support/manual_wall_clock.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
#include <QTimeZone>
#include <QTimer>
#include <QtTest>

using namespace hourlune;
using namespace std::chrono_literals;

// QTest::addColumn needs the type to be known to Qt's meta-object system.
Q_DECLARE_METATYPE(std::chrono::microseconds)

class TestAppBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // With an offset of a whole second or more, the minute first drops to its quarter hour and
    // then the offset is added: 10:37:42 becomes 10:30:42, and 1 h more gives 11:30:42. The order
    // shows at 10:44:00 with -1 s: 10:30:00, then 10:29:59, where adding first would give
    // 10:30:59. Offsets under a second count as zero and leave the time as it is.
    void currentTime_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<std::chrono::microseconds>("offset");
        QTest::addColumn<QTime>("expected");
        QTest::newRow("+1 h") << QTime(10, 37, 42) << std::chrono::microseconds(1h)
                              << QTime(11, 30, 42);
        QTest::newRow("-15 min") << QTime(10, 37, 42) << std::chrono::microseconds(-15min)
                                 << QTime(10, 15, 42);
        QTest::newRow("+0.5 s") << QTime(10, 37, 42) << std::chrono::microseconds(500ms)
                                << QTime(10, 37, 42);
        QTest::newRow("-0.9 s") << QTime(10, 37, 42) << std::chrono::microseconds(-900ms)
                                << QTime(10, 37, 42);
        QTest::newRow("zero") << QTime(10, 37, 42, 123) << std::chrono::microseconds(0)
                              << QTime(10, 37, 42, 123);
        QTest::newRow("-1 s at :44")
            << QTime(10, 44, 0) << std::chrono::microseconds(-1s) << QTime(10, 29, 59);
        QTest::newRow("+45 min at :00")
            << QTime(9, 0, 5) << std::chrono::microseconds(45min) << QTime(9, 45, 5);
    }

    void currentTime() {
        QFETCH(QTime, now);
        QFETCH(std::chrono::microseconds, offset);
        QFETCH(QTime, expected);
        const QDate day(2026, 12, 15);
        const AppBlocState state{QDateTime(day, now), offset};
        QCOMPARE(state.currentTime(), QDateTime(day, expected));
    }

    void tickKeepsOffsetAndOffsetKeepsNow() {
        QDateTime clock(QDate(2026, 12, 15), QTime(10, 59, 50));
        AppBloc bloc([&] { return clock; }, 20ms);
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        QCOMPARE(bloc.now(), clock);
        QCOMPARE(bloc.offsetSeconds(), 0.0);

        bloc.setOffset(3600);
        // No event loop has run yet, so this one change comes from setOffset itself.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(bloc.now(),
                 QDateTime(QDate(2026, 12, 15), QTime(10, 59, 50))); // no wait for a tick
        QCOMPARE(bloc.currentTime(), QDateTime(QDate(2026, 12, 15), QTime(11, 45, 50)));

        clock = clock.addSecs(30);
        QTRY_COMPARE(bloc.now(), clock);
        QCOMPARE(bloc.offsetSeconds(), 3600.0);
        // Back at offset 0 there is no step to the quarter hour: the time shown is the clock's own
        // 11:00:20.
        bloc.setOffset(0);
        QCOMPARE(bloc.currentTime(), clock);
    }

    // Where the wall clock cannot tell that it was set, a coarse timer could fire up to 5 % of
    // its wait late (1.5 s of 30 s): the wait is registered precise, never longer than 30 s,
    // and ends at the next minute when that comes sooner.
    void fallbackWaitsOnAPreciseTimer_data() {
        QTest::addColumn<QTime>("now");
        QTest::addColumn<int>("wait");
        QTest::newRow("minute 50 s away") << QTime(10, 0, 10) << 30000;
        QTest::newRow("minute 20 s away") << QTime(10, 0, 40) << 20005;
        QTest::newRow("just after the minute") << QTime(10, 1, 0, 5) << 30000;
    }
    void fallbackWaitsOnAPreciseTimer() {
        QFETCH(QTime, now);
        QFETCH(int, wait);
        const QDateTime at(QDate(2026, 12, 15), now);
        AppBloc bloc([at] { return at; }, AppBloc::kTickPeriod);
        const auto timers = bloc.wallClock().findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        const auto registered =
            QAbstractEventDispatcher::instance()->registeredTimers(timers.first());
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered.first().timerType, Qt::PreciseTimer);
        QCOMPARE(registered.first().interval, wait);
    }

    // Every tick lands just after a minute boundary of the wall clock, one tick a minute: at
    // every moment the clock shows the real minute, through a change of the clocks too.
    void ticksOnTheMinute() {
        // 00:59:42 UTC on the day London's clocks go forward at 01:00.
        auto owned = std::make_unique<ManualWallClock>(
            QDateTime(QDate(2027, 3, 28), QTime(0, 59, 42, 300), Qt::UTC));
        ManualWallClock &clock = *owned;
        AppBloc bloc(std::move(owned));
        QList<QDateTime> ticks;
        connect(&bloc, &BlocBase::stateChanged, this, [&] { ticks << bloc.now(); });
        for (int second = 0; second < 5 * 60; ++second) {
            clock.advance(1s);
            QCOMPARE(bloc.now().toUTC().time().minute(), clock.now().time().minute());
            QVERIFY(clock.hasAlarm());
            QCOMPARE(clock.alarmAt().time().second(), 0);
            QVERIFY(clock.now().msecsTo(clock.alarmAt()) <= 60 * 1000);
        }
        QCOMPARE(ticks.size(), 5);
        QCOMPARE(clock.rings, 5); // one wake-up a minute
        for (const QDateTime &tick : ticks) {
            const QTime time = tick.toUTC().time();
            QCOMPARE(time.second(), 0);
            QVERIFY(time.msec() < 1000);
        }
        QCOMPARE(ticks.first().toTimeZone(QTimeZone("Europe/London")).time(), QTime(2, 0, 0, 5));
    }

    // A set of the wall clock (an NTP step, the user, a resume from sleep) is shown at once,
    // the dial's shift kept, and the next tick comes on the new clock's next minute.
    void jumpsShowAtOnce_data() {
        QTest::addColumn<int>("jumpSeconds");
        QTest::newRow("forward 2 h") << 2 * 3600;
        QTest::newRow("back 10 min") << -10 * 60;
        QTest::newRow("back 25 s, same minute") << -25;
        QTest::newRow("resume after a night") << 9 * 3600 + 17 * 60 + 31;
    }
    void jumpsShowAtOnce() {
        QFETCH(int, jumpSeconds);
        auto owned =
            std::make_unique<ManualWallClock>(QDateTime(QDate(2026, 12, 15), QTime(10, 37, 42)));
        ManualWallClock &clock = *owned;
        AppBloc bloc(std::move(owned));
        bloc.setOffset(3600);
        clock.advance(20s);
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        const QDateTime after = clock.now().addSecs(jumpSeconds);
        clock.set(after);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(bloc.now(), after);
        QCOMPARE(bloc.offsetSeconds(), 3600.0);
        QCOMPARE(clock.alarmAt(), WallClock::nextMinute(after));
        clock.advance(std::chrono::milliseconds(after.msecsTo(clock.alarmAt())));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(bloc.now().time().second(), 0);
    }

    // Hidden: no alarm is set, so nothing wakes; a set of the clock or a zone change is not
    // ticked. Shown again: the clock is read at once and the next minute's alarm set.
    void hiddenSchedulesNothing() {
        auto owned =
            std::make_unique<ManualWallClock>(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 30)));
        ManualWallClock &clock = *owned;
        AppBloc bloc(std::move(owned));
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        QSignalSpy refreshing(&bloc, &AppBloc::refreshing);
        bloc.setTicking(false);
        QVERIFY(!bloc.isTicking());
        QVERIFY(!clock.hasAlarm());
        const int alarmsSet = clock.alarmsSet;
        clock.advance(std::chrono::hours(5));
        clock.set(clock.now().addSecs(-3600));
        QCOMPARE(spy.count(), 0);
        QCOMPARE(clock.alarmsSet, alarmsSet);
        Q_EMIT clock.zoneChanged(); // the zone is still followed, with no tick
        QCOMPARE(refreshing.count(), 1);
        QCOMPARE(spy.count(), 0);

        bloc.setTicking(true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(bloc.now(), clock.now());
        QCOMPARE(clock.alarmAt(), WallClock::nextMinute(clock.now()));
        bloc.close();
        QVERIFY(!clock.hasAlarm());
    }

    // A zone change reported by the system is ticked at once; every tick is announced first, so
    // a zone check made then is what the tick shows.
    void zoneChangeTicksAfterTheCheck() {
        auto owned =
            std::make_unique<ManualWallClock>(QDateTime(QDate(2026, 12, 15), QTime(10, 0, 30)));
        ManualWallClock &clock = *owned;
        AppBloc bloc(std::move(owned));
        QStringList order;
        connect(&bloc, &AppBloc::refreshing, this, [&] { order << QStringLiteral("check"); });
        connect(&bloc, &BlocBase::stateChanged, this, [&] { order << QStringLiteral("tick"); });
        clock.advance(5s);
        Q_EMIT clock.zoneChanged();
        QCOMPARE(order, QStringList({"check", "tick"}));
        clock.advance(30s);
        clock.set(clock.now().addSecs(600));
        QCOMPARE(order, QStringList({"check", "tick", "check", "tick", "check", "tick"}));
    }

    void closeStopsTheTimer() {
        int reads = 0;
        AppBloc bloc(
            [&] {
                ++reads;
                return QDateTime::currentDateTime();
            },
            10ms);
        QTRY_VERIFY(reads >= 2);
        bloc.close();
        const int afterClose = reads;
        // Six periods long: a timer still running would add reads.
        QTest::qWait(60);
        QCOMPARE(reads, afterClose);
        bloc.setTicking(true); // a closed clock stays stopped
        QVERIFY(!bloc.isTicking());
    }

    // Hidden: no tick at all. Shown again: the clock is read at once, the offset kept, and
    // the ticks go on.
    void pausedWhileHiddenAndCurrentOnResume() {
        QDateTime clock(QDate(2026, 12, 15), QTime(10, 0, 0));
        int reads = 0;
        AppBloc bloc(
            [&] {
                ++reads;
                return clock;
            },
            10ms);
        bloc.setOffset(900);
        QTRY_VERIFY(reads >= 2);

        bloc.setTicking(false);
        QVERIFY(!bloc.isTicking());
        const int paused = reads;
        clock = clock.addSecs(3600);
        QTest::qWait(60);
        QCOMPARE(reads, paused);
        QCOMPARE(bloc.now(), QDateTime(QDate(2026, 12, 15), QTime(10, 0, 0)));

        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        bloc.setTicking(true);
        QVERIFY(bloc.isTicking());
        QCOMPARE(spy.count(), 1); // read at once, not on the next timer
        QCOMPARE(bloc.now(), clock);
        QCOMPARE(bloc.currentTime(), QDateTime(QDate(2026, 12, 15), QTime(11, 15, 0)));
        bloc.setTicking(true); // already ticking: no extra tick
        QCOMPARE(spy.count(), 1);
        clock = clock.addSecs(30);
        QTRY_COMPARE(bloc.now(), clock);
    }
};

QTEST_GUILESS_MAIN(TestAppBloc)
#include "test_app_bloc.moc"
