/*
 * Checks how offsets are written, how zone ids are resolved or refused, how a Timezone converts to
 * and from JSON, and how the start-up step sets the local zone. Most tests are table driven: a
 * _data function fills rows and its partner runs once per row. Expected offsets come from the zone
 * database, so tests that depend on daylight saving pass a fixed instant instead of the current
 * time. The local zone is process-wide state, so the last test sets it to UTC before each part.
 */
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"

#include "support/await.h"

#include <QtTest>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

using namespace hourlune;
using namespace std::chrono_literals;
using ms = std::chrono::milliseconds;

// Lets milliseconds be stored in a QVariant, which addColumn and QFETCH need for this type.
Q_DECLARE_METATYPE(std::chrono::milliseconds)

class TestTimezone : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives a duration, its padded form from format() and its short form from
    // formatUTCOffset().
    void formats_data() {
        QTest::addColumn<ms>("duration");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("utc");
        // An exact zero is the one value whose short form has no sign.
        QTest::newRow("zero") << ms(0) << "+00:00"
                              << "0";
        QTest::newRow("+3h") << ms(3h) << "+03:00"
                             << "+3";
        QTest::newRow("+5h45") << ms(5h + 45min) << "+05:45"
                               << "+5:45";
        // The sign belongs to the whole offset: -3h30 is written -3:30, not -4 hours plus 30
        // minutes.
        QTest::newRow("-3h30") << ms(-(3h + 30min)) << "-03:30"
                               << "-3:30";
        QTest::newRow("-5h45") << ms(-(5h + 45min)) << "-05:45"
                               << "-5:45";
        // Seconds are dropped in both forms, but the sign differs: the padded form shows the
        // remaining zero as positive, while the short form keeps the minus of the original
        // duration.
        QTest::newRow("-30s") << ms(-30s) << "+00:00"
                              << "-0";
        // The short form does not pad minutes, so 65 minutes become "+1:5".
        QTest::newRow("+1h5") << ms(1h + 5min) << "+01:05"
                              << "+1:5";
        // Hours are not wrapped at a day or cut to two digits.
        QTest::newRow("+100h") << ms(100h) << "+100:00"
                               << "+100";
        QTest::newRow("+59s") << ms(59s) << "+00:00"
                              << "+0";
    }

    void formats() {
        QFETCH(ms, duration);
        QFETCH(QString, format);
        QFETCH(QString, utc);
        QCOMPARE(DurationFormat::format(duration), format);
        QCOMPARE(DurationFormat::formatUTCOffset(duration), utc);
    }

    void aliasesResolve_data() {
        QTest::addColumn<QString>("alias");
        QTest::addColumn<QString>("canonical");
        QTest::newRow("Saigon") << "Asia/Saigon"
                                << "Asia/Ho_Chi_Minh";
        QTest::newRow("Calcutta") << "Asia/Calcutta"
                                  << "Asia/Kolkata";
        QTest::newRow("Katmandu") << "Asia/Katmandu"
                                  << "Asia/Kathmandu";
        QTest::newRow("Kiev") << "Europe/Kiev"
                              << "Europe/Kyiv";
    }

    void aliasesResolve() {
        QFETCH(QString, alias);
        QFETCH(QString, canonical);
        // Validity is checked first, because two unresolved names would both give the fallback
        // offset and compare equal.
        QVERIFY(resolveTimeZone(alias).isValid());
        QCOMPARE(Timezone(alias).offset(), Timezone(canonical).offset());
    }

    void offsetsAndFallback() {
        // One instant on each side of the daylight saving change; London is at 0 in January and +1
        // hour in July.
        const QDateTime winter(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
        const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC);
        QCOMPARE(Timezone("Europe/London").offsetAt(winter), ms(0));
        QCOMPARE(Timezone("Europe/London").offsetAt(summer), ms(1h));
        QCOMPARE(Timezone("Asia/Kathmandu").offsetAt(summer), ms(5h + 45min));
        QCOMPARE(Timezone("America/St_Johns").offsetAt(winter), ms(-(3h + 30min)));
        // offset() does not throw for an unknown id but returns kFallbackOffset.
        QCOMPARE(Timezone("Mars/Olympus_Mons").offset(), kFallbackOffset);
        QCOMPARE(Timezone("").offset(), kFallbackOffset);
    }

    // Zone ids from outside never reach the zone database as paths or POSIX rules: they are
    // unknown (shown as UTC) and said so in the log, and none of them blocks.
    void outsideIdsAreCheckedFirst_data() {
        // known says whether resolveTimeZone gives a valid zone; summerOffset is what Timezone
        // reports in July, which is 0 for refused ids.
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("known");
        QTest::addColumn<ms>("summerOffset");
        QTest::newRow("device path") << "../../../dev/stdin" << false << ms(0);
        QTest::newRow("device, no dots") << "dev/stdin" << false << ms(0);
        // Joined to the database directory, this path would lead to a real zone file. It must be
        // refused for its form, not because nothing is found there.
        QTest::newRow("path back into the database") << "../zoneinfo/Asia/Tokyo" << false << ms(0);
        QTest::newRow("absolute path") << "/usr/share/zoneinfo/Asia/Tokyo" << false << ms(0);
        QTest::newRow("dot segment") << "Asia/./Tokyo" << false << ms(0);
        QTest::newRow("POSIX rule") << "ABC-99" << false << ms(0);
        QTest::newRow("POSIX rule with DST") << "XYZ-5ABC,M3.5.0,M10.5.0" << false << ms(0);
        QTest::newRow("quoted POSIX rule") << "<+0330>-3:30" << false << ms(0);
        // Ids are not trimmed: one trailing space makes a real zone unknown.
        QTest::newRow("space") << "Europe/London " << false << ms(0);
        QTest::newRow("leap-second variant") << "right/Asia/Tokyo" << false << ms(0);
        QTest::newRow("not a zone") << "Mars/Phobos" << false << ms(0);
        QTest::newRow("very long") << QString(5000, QLatin1Char('A')) << false << ms(0);
        QTest::newRow("zone") << "Asia/Tokyo" << true << ms(9h);
        // Names under Etc use the inverted POSIX sign, so GMT-14 is 14 hours ahead of UTC. The row
        // shows that a sign and digits alone do not get an id refused.
        QTest::newRow("zone with a sign") << "Etc/GMT-14" << true << ms(14h);
        QTest::newRow("old spelling") << "Asia/Saigon" << true << ms(7h);
        QTest::newRow("UTC") << "UTC" << true << ms(0);
    }
    void outsideIdsAreCheckedFirst() {
        QFETCH(QString, id);
        QFETCH(bool, known);
        QFETCH(ms, summerOffset);
        // ignoreMessage also fails the test if no matching message appears, so this asserts that
        // the warning is written.
        if (!known)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("^Unknown time zone id")));
        QCOMPARE(resolveTimeZone(id).isValid(), known);
        const QDateTime summer(QDate(2026, 7, 15), QTime(12, 0), Qt::UTC);
        QCOMPARE(Timezone(id).offsetAt(summer), summerOffset);
    }

    void mapForm() {
        const auto map = nlohmann::ordered_json::parse(R"({"location":"Europe/Moscow"})");
        QCOMPARE(Timezone::fromMap(map).location(), QStringLiteral("Europe/Moscow"));
        // Compares the serialized text, so an extra key or changed spacing would show up as well.
        QCOMPARE(QString::fromStdString(Timezone("Europe/Moscow").toMap().dump()),
                 QStringLiteral(R"({"location":"Europe/Moscow"})"));
        // A missing location and a location of the wrong type both end in Failure, not in a JSON
        // library exception.
        QVERIFY_THROWS_EXCEPTION(Failure, Timezone::fromMap(nlohmann::ordered_json::parse("{}")));
        QVERIFY_THROWS_EXCEPTION(
            Failure, Timezone::fromMap(nlohmann::ordered_json::parse(R"({"location":3})")));
    }

    void processTimezonesSetsTheLocalZone() {
        // Starting from UTC makes sure the +7 hours found below were set by processTimezones.
        setLocalTimeZone(QTimeZone::utc());
        // Wraps a fixed name as the asynchronous source that processTimezones asks for the
        // system's zone id.
        const auto source = [](QString name) {
            return [name]() -> QCoro::Task<QString> { co_return name; };
        };
        test::await(processTimezones(source("Asia/Saigon")));
        QVERIFY(localTimeZone().isValid());
        QCOMPARE(Timezone("Asia/Saigon").offset(), Timezone("Asia/Ho_Chi_Minh").offset());
        // offsetFromUtc counts in seconds. Vietnam is at +7 all year, so the current time is fine
        // here: 7 * 3600 = 25200.
        QCOMPARE(localTimeZone().offsetFromUtc(QDateTime::currentDateTimeUtc()), 7 * 3600);

        setLocalTimeZone(QTimeZone::utc());
        // For a missing or unknown name the step throws and leaves the previous local zone in
        // place.
        for (const QString &bad : {QString(), QStringLiteral("Nowhere/Land")}) {
            QVERIFY_THROWS_EXCEPTION(Failure, test::await(processTimezones(source(bad))));
            QCOMPARE(localTimeZone(), QTimeZone::utc());
        }
    }
};

QTEST_GUILESS_MAIN(TestTimezone)
#include "test_timezone.moc"
