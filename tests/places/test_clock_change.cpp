/*
 * Checks the calendar arithmetic of ClockChange with tables of fixed UTC moments, so the results
 * do not depend on when or where the tests run. Two tables pair each moment with the expected day
 * difference, weekday or coming change of clocks, mostly right at midnights and transitions. The
 * last test counts lookups in the zone database instead, to show that a transition once found is
 * reused. The expected values rest on the zone rules installed on the machine.
 */
#include "features/places/domain/time/clock_change.h"

#include <QtTest>

using namespace hourlune;

namespace {

// The texts end in Z; without it the ISO format would be read in the machine's local time and the
// rows would shift with it.
QDateTime utc(const char *text) {
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toUTC();
}

} // namespace

// The day a place is on compared with the user's, and its next change of clocks, on the
// system's real zone database.
class TestClockChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // `delta` is the place's date minus the device's, and `weekday` is the place's own, from 1 for
    // Monday to 7 for Sunday. In the first row 22:00 UTC on Tuesday is 11:00 on Wednesday in Apia
    // and 11:00 on Tuesday in Pago Pago, hence 1 and 3.
    void dayDelta_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("device");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("weekday");

        QTest::newRow("Apia from Pago Pago")
            << "Pacific/Apia"
            << "Pacific/Pago_Pago" << utc("2026-12-15T22:00:00Z") << 1 << 3;
        QTest::newRow("Pago Pago from Apia")
            << "Pacific/Pago_Pago"
            << "Pacific/Apia" << utc("2026-12-15T22:00:00Z") << -1 << 2;
        // Tokyo is nine hours ahead of UTC, so 14:59 is 23:59 there, still Tuesday as in London.
        // The next row is one minute later and already Wednesday.
        QTest::newRow("a minute before midnight there")
            << "Asia/Tokyo"
            << "Europe/London" << utc("2026-12-15T14:59:00Z") << 0 << 2;
        QTest::newRow("midnight there") << "Asia/Tokyo"
                                        << "Europe/London" << utc("2026-12-15T15:00:00Z") << 1 << 3;
        QTest::newRow("still yesterday there")
            << "America/Los_Angeles"
            << "Europe/Berlin" << utc("2026-12-15T07:00:00Z") << -1 << 1;
        QTest::newRow("midnight here") << "America/Los_Angeles"
                                       << "Europe/Berlin" << utc("2026-12-14T22:59:00Z") << 0 << 1;
        // The sign in Etc names is reversed: GMT+12 is twelve hours behind UTC. At 11:00 UTC it is
        // 23:00 on Monday there and 01:00 on Wednesday in Kiritimati, the case where the dates
        // differ by more than one.
        QTest::newRow("two days apart") << "Pacific/Kiritimati"
                                        << "Etc/GMT+12" << utc("2026-12-15T11:00:00Z") << 2 << 3;
        QTest::newRow("own zone") << "Europe/Berlin"
                                  << "Europe/Berlin" << utc("2026-12-15T23:30:00Z") << 0 << 3;
        // An unknown zone gives no difference and the weekday of the UTC date: Tuesday, although
        // Berlin is already at 00:30 on Wednesday.
        QTest::newRow("unknown zone") << "Nowhere/Atlantis"
                                      << "Europe/Berlin" << utc("2026-12-15T23:30:00Z") << 0 << 2;
    }
    void dayDelta() {
        QFETCH(QString, zone);
        QFETCH(QString, device);
        QFETCH(QDateTime, moment);
        QFETCH(int, delta);
        QFETCH(int, weekday);
        QCOMPARE(ClockChange::dayDelta(zone, moment, QTimeZone(device.toUtf8())), delta);
        QCOMPARE(ClockChange::weekday(zone, moment), weekday);
    }

    // `minutes` is how far the clocks move, negative when they go back. `daysAhead` and `weekday`
    // follow the place's local dates, not UTC ones: Lord Howe's change at 15:00 UTC on Saturday 4
    // April is on Sunday the 5th there, so from 1 April it is 4 days ahead and not 3.
    void next_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<int>("daysAhead");
        QTest::addColumn<int>("weekday");

        const QDateTime berlinAutumn = utc("2026-10-25T01:00:00Z");
        QTest::newRow("Berlin, five days before") << "Europe/Berlin" << utc("2026-10-20T12:00:00Z")
                                                  << true << berlinAutumn << -60 << 5 << 7;
        QTest::newRow("Berlin, the day before") << "Europe/Berlin" << utc("2026-10-24T12:00:00Z")
                                                << true << berlinAutumn << -60 << 1 << 7;
        // 00:30 UTC is 02:30 local time on the same date as the change, hence 0 days.
        QTest::newRow("Berlin, that night") << "Europe/Berlin" << utc("2026-10-25T00:30:00Z")
                                            << true << berlinAutumn << -60 << 0 << 7;
        // Eight days and a minute ahead is too far. The Sydney row below, 7 local dates but only 6
        // days and 14 hours ahead, is still found.
        QTest::newRow("Berlin, more than a week before")
            << "Europe/Berlin" << utc("2026-10-17T00:59:00Z") << false << QDateTime() << 0 << 0
            << 0;
        // The moment of the change itself no longer counts as before it, and the following change
        // is months away.
        QTest::newRow("Berlin, just after")
            << "Europe/Berlin" << berlinAutumn << false << QDateTime() << 0 << 0 << 0;
        QTest::newRow("Berlin, spring") << "Europe/Berlin" << utc("2026-03-28T12:00:00Z") << true
                                        << utc("2026-03-29T01:00:00Z") << 60 << 1 << 7;
        QTest::newRow("New York") << "America/New_York" << utc("2026-10-30T12:00:00Z") << true
                                  << utc("2026-11-01T06:00:00Z") << -60 << 2 << 7;
        // Half an hour, at 2:00 local time on the first Sunday of April.
        QTest::newRow("Lord Howe, half an hour back")
            << "Australia/Lord_Howe" << utc("2026-04-01T00:00:00Z") << true
            << utc("2026-04-04T15:00:00Z") << -30 << 4 << 7;
        // A week ahead, earlier in the day: the same weekday as today, seven days on.
        QTest::newRow("Sydney, a week ahead")
            << "Australia/Sydney" << utc("2027-03-28T02:00:00Z") << true
            << utc("2027-04-03T16:00:00Z") << -60 << 7 << 7;
        // With `found` false the remaining columns are fillers that next() does not compare.
        QTest::newRow("no changes")
            << "Asia/Tokyo" << utc("2026-10-20T12:00:00Z") << false << QDateTime() << 0 << 0 << 0;
        QTest::newRow("UTC") << "Etc/UTC" << utc("2026-10-20T12:00:00Z") << false << QDateTime()
                             << 0 << 0 << 0;
        QTest::newRow("unknown zone") << "Nowhere/Atlantis" << utc("2026-10-20T12:00:00Z") << false
                                      << QDateTime() << 0 << 0 << 0;
    }
    void next() {
        QFETCH(QString, zone);
        QFETCH(QDateTime, moment);
        QFETCH(bool, found);
        QFETCH(QDateTime, at);
        QFETCH(int, minutes);
        QFETCH(int, daysAhead);
        QFETCH(int, weekday);
        const auto change = ClockChange::next(zone, moment);
        // QCOMPARE leaves the function when it fails, so `change` is dereferenced below only when
        // it holds a value.
        QCOMPARE(change.has_value(), found);
        if (!found)
            return;
        QCOMPARE(change->at, at);
        QCOMPARE(change->minutes, minutes);
        QCOMPARE(change->daysAhead, daysAhead);
        QCOMPARE(change->weekday, weekday);
    }

    // Every clock tick asks again: the zone database is asked once per transition, whatever
    // moment before it is asked for, and again only once the moment has passed it.
    void nextTransitionIsKept() {
        const QString zone = QStringLiteral("America/New_York");
        // Makes sure the transition is already known before the count is read.
        QVERIFY(ClockChange::next(zone, utc("2026-10-29T00:00:00Z")));
        // Compared as a difference, since the rows of next() have also asked in this process.
        const int before = ClockChange::lookups();
        // 200 questions a quarter of an hour apart, the last at 01:45 UTC on 31 October, all
        // before the change at 06:00 UTC on 1 November.
        for (int minute = 0; minute < 3000; minute += 15)
            QVERIFY(ClockChange::next(zone, utc("2026-10-29T00:00:00Z").addSecs(minute * 60)));
        QCOMPARE(ClockChange::lookups(), before);
        // At the transition the kept answer has run out: one new lookup finds the spring change,
        // too far ahead to report.
        QVERIFY(!ClockChange::next(zone, utc("2026-11-01T06:00:00Z")));
        QCOMPARE(ClockChange::lookups(), before + 1);
    }
};

QTEST_GUILESS_MAIN(TestClockChange)
#include "test_clock_change.moc"
