// The copied time lines in both languages and the time formats they follow; the Russian
// clock-change notice.
#include "application/providers/providers.h"
#include "features/places/domain/time/clock_change_notice.h"
#include "features/places/ui/qml/offsets_qml.h"
#include "widgets/clock_format.h"

#include <QTest>
#include <QTimeZone>
#include <QTranslator>

using namespace hourlune;

// ClockFormat is one shared instance, so the mode and locale a row sets outlive that row until
// they are set again.
class TestTimeLines : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this after each test function and each data row, also after a failed one, so a
    // "12h" mode or the en_US locale does not leak into the next.
    void cleanup() {
        ClockFormat::instance().setMode(QStringLiteral("24h"));
        ClockFormat::instance().setSystemLocale(QLocale::system());
    }

    // The expected lines all come from one moment, Thursday 12:00 UTC. Berlin adds one hour and
    // gives 13:00; the UTC row adds nothing and shows a bare "(UTC)" with no "+0".
    void lines_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("line");
        QTest::newRow("english") << "en"
                                 << "24h"
                                 << "Berlin"
                                 << "Europe/Berlin"
                                 << "Thu 13:00 in Berlin (UTC+1)";
        QTest::newRow("russian") << "ru"
                                 << "24h"
                                 << "Берлин"
                                 << "Europe/Berlin"
                                 << "Чт 13:00 — Берлин (UTC+1)";
        // 12:00 plus nine hours is 21:00, written as 9:00 PM. The day name is Russian while the
        // AM/PM mark stays Latin.
        QTest::newRow("russian, 12-hour") << "ru"
                                          << "12h"
                                          << "Токио"
                                          << "Asia/Tokyo"
                                          << "Чт 9:00 PM — Токио (UTC+9)";
        // 12:00 plus fourteen hours passes midnight, so both the hour and the weekday change:
        // 02:00 on Friday. With an empty name the dash goes too.
        QTest::newRow("russian, no name") << "ru"
                                          << "24h"
                                          << ""
                                          << "Pacific/Kiritimati"
                                          << "Пт 02:00 (UTC+14)";
        // The "system" mode takes the hour style from the locale set in lines(), here en_US, so
        // 12:00 minus seven hours reads 5:00 AM.
        QTest::newRow("english, as en_US") << "en"
                                           << "system"
                                           << "Denver"
                                           << "America/Denver"
                                           << "Thu 5:00 AM in Denver (UTC-7)";
        // A name from someone else stays one line, whatever it holds.
        QTest::newRow("line breaks and markers in a name") << "en"
                                                           << "24h"
                                                           << "Evil\n%1 town"
                                                           << "UTC"
                                                           << "Thu 12:00 in Evil %1 town (UTC)";
    }
    void lines() {
        QFETCH(QString, language);
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, zone);
        QFETCH(QString, line);
        // Kept in a variable so that it lives until the comparison is done.
        const auto catalogues = installAppCatalogues(language);
        // A fixed locale makes the "system" row the same on every machine. The Russian rows still
        // expect Russian day names under it, so those follow the catalogue and not this locale.
        ClockFormat::instance().setSystemLocale(QLocale(QStringLiteral("en_US")));
        ClockFormat::instance().setMode(mode);
        // A January date keeps Berlin at UTC+1 and Denver at UTC-7; a summer date would shift both
        // by an hour and break the expected lines.
        const QDateTime moment(QDate(2026, 1, 15), QTime(12, 0), QTimeZone::utc());
        QCOMPARE(OffsetsQml().timeLine(name, zone, moment), line);
    }

    // The clock-change notice in Russian.
    void russianNotice() {
        const auto catalogues = installAppCatalogues(QStringLiteral("ru"));
        QCOMPARE(ClockChangeNotice::summary(), QStringLiteral("Завтра перевод часов"));
        // The shift is in minutes and its sign gives the direction: -60 becomes "back by 1 h", and
        // the number is shown without the minus.
        QCOMPARE(ClockChangeNotice::body(QStringLiteral("Берлин"), -60, QStringLiteral("03:00")),
                 QStringLiteral("Берлин: завтра в 03:00 часы переведут назад на 1 ч"));
        // Lord Howe Island moves its clocks by half an hour, so a shift below one hour has to be
        // written in minutes: 30 becomes "forward by 30 min".
        QCOMPARE(ClockChangeNotice::body(QStringLiteral("Лорд-Хау"), 30, QStringLiteral("02:00")),
                 QStringLiteral("Лорд-Хау: завтра в 02:00 часы переведут вперёд на 30 мин"));
    }
};

// Translators are installed on the application object, which this macro creates before the tests
// run.
QTEST_MAIN(TestTimeLines)
#include "test_time_lines.moc"
