/*
 * Checks how a time zone's offset is turned into short text such as "+5:45", either measured from
 * UTC or relative to the device's zone. One table of rows drives the main test, which asks for the
 * same text twice, once with the moment written in UTC and once in the device zone. Two further
 * tests cover the device zone taken from the app's own setting and the raw duration behind the
 * text. Moments are fixed dates, so results don't depend on today's date.
 */
#include "features/places/domain/time/shown_offset.h"
#include "shared/domain/entities/timezone.h"

#include <QtTest>

using namespace hourlune;

namespace {

QDateTime utc(int year, int month, int day, int hour = 12, int minute = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute), QTimeZone::utc());
}

} // namespace

class TestShownOffset : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shown_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDateTime>("moment");
        QTest::addColumn<QByteArray>("device");
        QTest::addColumn<bool>("relative");
        QTest::addColumn<QString>("text");

        // The two dates fall on either side of the daylight changes, so a zone with daylight time
        // gives a different offset for each. The row dated 20 March needs its own moment: New York
        // is then already at -4 while Berlin is still at +1, which gives -5.
        const QDateTime january = utc(2026, 1, 15);
        const QDateTime july = utc(2026, 7, 15);
        // Absolute: the zone's own offset from UTC at that moment.
        QTest::newRow("utc+3 absolute")
            << "Europe/Moscow" << january << QByteArray("UTC+01:00") << false << "+3";
        QTest::newRow("+5:45") << "Asia/Kathmandu" << january << QByteArray("UTC") << false
                               << "+5:45";
        // An alias of the zone above has to resolve to the same offset rather than count as
        // unknown.
        QTest::newRow("old spelling")
            << "Asia/Katmandu" << january << QByteArray("UTC") << false << "+5:45";
        // The sign covers hours and minutes together: -3:30 is -210 minutes. Rounding the hours
        // down would give -4, so the parts have to be taken from the absolute value.
        QTest::newRow("-3:30 in January")
            << "America/St_Johns" << january << QByteArray("UTC") << false << "-3:30";
        QTest::newRow("-2:30 in July")
            << "America/St_Johns" << july << QByteArray("UTC") << false << "-2:30";
        QTest::newRow("Adelaide in January")
            << "Australia/Adelaide" << january << QByteArray("UTC") << false << "+10:30";
        QTest::newRow("Adelaide in July")
            << "Australia/Adelaide" << july << QByteArray("UTC") << false << "+9:30";
        // An unknown id falls back to offset zero, written as a plain "0" without a sign. The
        // device's +2 must not leak into an absolute text.
        QTest::newRow("unknown zone shows UTC")
            << "Mars/Olympus" << january << QByteArray("UTC+02:00") << false << "0";
        // Relative: minus the device's own offset at the same moment.
        QTest::newRow("utc+3 from utc+1")
            << "Europe/Moscow" << january << QByteArray("UTC+01:00") << true << "+2";
        QTest::newRow("own zone is zero")
            << "Europe/Berlin" << january << QByteArray("Europe/Berlin") << true << "0";
        QTest::newRow("own zone is zero in summer")
            << "Europe/Berlin" << july << QByteArray("Europe/Berlin") << true << "0";
        QTest::newRow("same offset, other zone")
            << "Europe/Paris" << july << QByteArray("Europe/Berlin") << true << "0";
        QTest::newRow("behind the device")
            << "America/New_York" << january << QByteArray("Europe/Berlin") << true << "-6";
        // -3:30 minus +1:00 is -4:30, so the subtraction has to happen before the split into hours
        // and minutes.
        QTest::newRow("behind by a half hour")
            << "America/St_Johns" << january << QByteArray("UTC+01:00") << true << "-4:30";
        QTest::newRow("Kathmandu from Moscow")
            << "Asia/Kathmandu" << january << QByteArray("Europe/Moscow") << true << "+2:45";
        // The moment decides, not the real now: Berlin to London differs by one hour all year
        // but New York to Berlin differs by 5 hours for a few weeks in spring.
        QTest::newRow("between two daylight changes")
            << "America/New_York" << utc(2026, 3, 20) << QByteArray("Europe/Berlin") << true
            << "-5";
    }

    void shown() {
        QFETCH(QString, zone);
        QFETCH(QDateTime, moment);
        QFETCH(QByteArray, device);
        QFETCH(bool, relative);
        QFETCH(QString, text);
        const QTimeZone deviceZone(device);
        // A device id missing from the system's zone data stops the row here and names the id,
        // instead of showing up as a puzzling offset below.
        QVERIFY2(deviceZone.isValid(), device.constData());
        QCOMPARE(ShownOffset::text(zone, moment, relative, deviceZone), text);
        // The same moment written in another zone is the same instant.
        QCOMPARE(ShownOffset::text(zone, moment.toTimeZone(deviceZone), relative, deviceZone),
                 text);
    }

    void deviceZoneComesFromTheAppsLocalZone() {
        const QTimeZone before = localTimeZone();
        // The calls below leave out the device argument, so the app's local zone is used in its
        // place. It is state outside this test, hence the saved value that is put back at the end.
        setLocalTimeZone(QTimeZone("Asia/Kathmandu"));
        const QDateTime moment = utc(2026, 1, 15);
        QCOMPARE(ShownOffset::text(QStringLiteral("Asia/Kathmandu"), moment, true), "0");
        // UTC seen from Kathmandu is 0 minus 5:45. The absolute call after it ignores the local
        // zone and gives "0".
        QCOMPARE(ShownOffset::text(QStringLiteral("UTC"), moment, true), "-5:45");
        QCOMPARE(ShownOffset::text(QStringLiteral("UTC"), moment, false), "0");
        setLocalTimeZone(before);
    }

    void zoneOffsetIsTakenAtTheMoment() {
        using namespace std::chrono_literals;
        // Adelaide has daylight time in January and standard time in July, the reverse of the
        // northern zones.
        QCOMPARE(ShownOffset::zoneOffset(QStringLiteral("Australia/Adelaide"), utc(2026, 1, 1)),
                 std::chrono::milliseconds(10h + 30min));
        QCOMPARE(ShownOffset::zoneOffset(QStringLiteral("Australia/Adelaide"), utc(2026, 7, 1)),
                 std::chrono::milliseconds(9h + 30min));
    }
};

QTEST_GUILESS_MAIN(TestShownOffset)
#include "test_shown_offset.moc"
