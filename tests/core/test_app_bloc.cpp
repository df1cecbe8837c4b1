/*
 * Checks how a state turns a clock reading and an offset into the time shown, and when the bloc
 * reads its clock. The bloc takes a clock function and a tick period, so tests move time by hand
 * through a captured variable and shorten the period to 10 or 20 ms. Ticks come from a timer and
 * need the event loop; a check made without waiting therefore proves that the call itself did the
 * work.
 */
#include "features/main/bloc/app/app_bloc.h"

#include <QAbstractEventDispatcher>
#include <QSignalSpy>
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

    // A coarse timer may fire up to 5 % of its period late (1.5 s of 30 s): the tick must be
    // registered precise, with the period asked for.
    void ticksOnAPreciseTimer() {
        AppBloc bloc;
        const auto timers = bloc.findChildren<QTimer *>();
        QCOMPARE(timers.size(), 1);
        // The dispatcher lists only running timers, so this also needs the tick to be started by
        // the constructor.
        const auto registered =
            QAbstractEventDispatcher::instance()->registeredTimers(timers.first());
        QCOMPARE(registered.size(), 1);
        QCOMPARE(registered.first().timerType, Qt::PreciseTimer);
        QCOMPARE(registered.first().interval, 30000);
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
        // Compared before the event loop runs again, so the read comes from setTicking and not
        // from a tick.
        QCOMPARE(reads, paused + 1);
        QTRY_COMPARE(bloc.now(), clock);
        // The clock stands at 11:00:00, and the kept 900 s make it 11:15:00.
        QCOMPARE(bloc.currentTime(), QDateTime(QDate(2026, 12, 15), QTime(11, 15, 0)));
        bloc.setTicking(true); // already ticking: no extra read
        QCOMPARE(reads, paused + 1);
        clock = clock.addSecs(30);
        QTRY_COMPARE(bloc.now(), clock);
    }
};

QTEST_GUILESS_MAIN(TestAppBloc)
#include "test_app_bloc.moc"
