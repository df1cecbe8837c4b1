/*
 * Checks the repository that keeps all settings as one JSON text in QSettings: which entries
 * read() accepts, corrects or refuses, and the exact text save() writes. Each call of
 * preferences() opens a separate QSettings on m_file, so planting an entry, using the repository
 * and checking the result go through different objects, much as after a restart. m_file must
 * therefore be final before the first such call in a test.
 */
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

namespace {

// Used to plant and inspect entries behind the repository's back, so it must equal the
// repository's own key.
const QString kKey = QStringLiteral("settings_storage");
// The exact text expected for the defaults, without spaces and in map order. It also serves as
// input for read().
const QString kDefaultsText = QStringLiteral(
    "{\"enabled_haptic_feedback\":true,\"relative_timezone_offset\":false,"
    "\"transparent_background\":true,\"selected_theme\":\"default\",\"launch_at_start\":true,"
    "\"time_format\":\"24h\",\"notify_clock_changes\":true}");

} // namespace

class TestSettingsStorage : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_file;

    // A temporary made from this is destroyed at the end of its statement, and QSettings writes
    // pending changes out in its destructor, so the next one finds them.
    std::shared_ptr<QSettings> preferences() const {
        return std::make_shared<QSettings>(m_file, QSettings::IniFormat);
    }

private Q_SLOTS:
    // The row "first run" gets "first_run.ini". Tests without rows all share the name ".ini", so
    // it is the removal that keeps them apart.
    void init() {
        QVERIFY(m_dir.isValid());
        m_file = m_dir.filePath(
            QStringLiteral("%1.ini").arg(QTest::currentDataTag()).replace(u' ', u'_'));
        QFile::remove(m_file);
    }

    void read_data() {
        QTest::addColumn<QVariant>("stored"); // invalid: no entry
        // The expected text is the map's toString() form, not JSON: names stand without quotes and
        // a space follows each colon and comma.
        QTest::addColumn<QString>("expected");
        const auto text = [](const char *json) { return QVariant(QString::fromUtf8(json)); };

        QTest::newRow("first run") << QVariant() << "{}";
        QTest::newRow("empty object") << text("{}") << "{}";
        QTest::newRow("null") << text("null") << "{}";
        // read() returns just the members that the entry holds. Absent ones are not filled in
        // here.
        QTest::newRow("only a theme")
            << text("{\"selected_theme\":\"nord\"}") << "{selected_theme: \"nord\"}";
        // The order comes from the stored text, even where it differs from that of the defaults.
        QTest::newRow("stored order kept")
            << text("{\"launch_at_start\":false,\"enabled_haptic_feedback\":false}")
            << "{launch_at_start: false, enabled_haptic_feedback: false}";
        // Names are compared with case, so "Selected_Theme" is dropped just like "volume", and one
        // known member remains.
        QTest::newRow("unknown members dropped")
            << text("{\"volume\":3,\"relative_timezone_offset\":true,\"Selected_Theme\":\"nord\"}")
            << "{relative_timezone_offset: true}";
        // A known name with a value of the wrong kind stays in the map with its default: 0 becomes
        // true and is not read as false.
        QTest::newRow("number takes the default")
            << text("{\"enabled_haptic_feedback\":0}") << "{enabled_haptic_feedback: true}";
        QTest::newRow("null, array and object take defaults")
            << text("{\"transparent_background\":null,\"launch_at_start\":[false],"
                    "\"selected_theme\":{\"id\":\"nord\"}}")
            << "{transparent_background: true, launch_at_start: true, selected_theme: \"default\"}";
        QTest::newRow("text under a switch takes the default")
            << text("{\"relative_timezone_offset\":\"true\"}")
            << "{relative_timezone_offset: false}";
        QTest::newRow("switch under the theme takes the default")
            << text("{\"selected_theme\":true}") << "{selected_theme: \"default\"}";
        QTest::newRow("all of them") << QVariant(kDefaultsText)
                                     << "{enabled_haptic_feedback: true, relative_timezone_offset: "
                                        "false, transparent_background: true, selected_theme: "
                                        "\"default\", launch_at_start: true, time_format: \"24h\", "
                                        "notify_clock_changes: true}";
    }

    void read() {
        QFETCH(QVariant, stored);
        QFETCH(QString, expected);
        // The "first run" row has an invalid QVariant and writes nothing, so the repository meets
        // a store without the key.
        if (stored.isValid())
            preferences()->setValue(kKey, stored);
        SettingsStorageRepositoryImpl repository(preferences());
        QCOMPARE(test::await(repository.read()).toString(), expected);
    }

    void readFailures_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("array") << "[{\"selected_theme\":\"nord\"}]";
        QTest::newRow("number") << "42";
        QTest::newRow("text") << "\"nord\"";
        QTest::newRow("not json") << "selected_theme=nord";
        QTest::newRow("truncated") << "{\"selected_theme\":\"no";
        QTest::newRow("empty text") << "";
        // The brackets balance, so depth alone must make this fail. A shallow array under the
        // theme would merely give the default.
        QTest::newRow("nested 100000 deep")
            << "{\"selected_theme\":" + QString(100000, u'[') + QString(100000, u']') + "}";
    }

    // A damaged entry fails the read and stays as it was.
    void readFailures() {
        QFETCH(QString, stored);
        preferences()->setValue(kKey, stored);
        SettingsStorageRepositoryImpl repository(preferences());
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(repository.read()));
        // Read through a new object, which shows that the failed read neither removed nor rewrote
        // the entry.
        QCOMPARE(preferences()->value(kKey).toString(), stored);
    }

    // Compact JSON, members in the map's order, and the same map after a restart.
    void saveWritesTheStoredFormAndSurvivesARestart() {
        SettingsParamsMap params = kDefaultSettingsParams();
        {
            // The scope ends this repository before the text is checked and the next one is
            // opened.
            SettingsStorageRepositoryImpl repository(preferences());
            test::await(repository.save(params));
        }
        QCOMPARE(preferences()->value(kKey).toString(), kDefaultsText);

        // Setting an existing member keeps its place: the theme is changed first here, yet it
        // stays fourth in the text, after the haptic switch.
        params.set(SettingsParams::selectedTheme,
                   SettingsParamString{QStringLiteral("catppuccin")});
        params.set(SettingsParams::enabledHapticFeedback, SettingsParamBool{false});
        {
            SettingsStorageRepositoryImpl repository(preferences());
            test::await(repository.save(params));
        }
        QCOMPARE(
            preferences()->value(kKey).toString(),
            QStringLiteral(
                "{\"enabled_haptic_feedback\":false,\"relative_timezone_offset\":false,"
                "\"transparent_background\":true,\"selected_theme\":\"catppuccin\","
                "\"launch_at_start\":true,\"time_format\":\"24h\",\"notify_clock_changes\":true}"));
        SettingsStorageRepositoryImpl restarted(preferences());
        QCOMPARE(test::await(restarted.read()), params);
    }

    // One failed write (the folder cannot be made while a file is in its way) fails that save
    // only: once the obstacle is gone the next save succeeds.
    void aFailedSaveDoesNotFailLaterOnes() {
        const QString folder = m_dir.filePath(QStringLiteral("blocked"));
        // Replaces the path from init() with one inside "blocked", which is about to exist as a
        // plain file.
        m_file = folder + QStringLiteral("/prefs.ini");
        QFile obstacle(folder);
        QVERIFY(obstacle.open(QIODevice::WriteOnly));
        obstacle.close();
        // One repository has to serve both saves, since the point is that it keeps no trace of the
        // first failure.
        SettingsStorageRepositoryImpl repository(preferences());
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(repository.save(kDefaultSettingsParams())));
        // With the file gone, the folder can be created when the next save writes.
        QVERIFY(QFile::remove(folder));
        test::await(repository.save(kDefaultSettingsParams()));
        QCOMPARE(preferences()->value(kKey).toString(), kDefaultsText);
    }

    // Texts that need escaping in JSON and in the settings file come back unchanged.
    void themeIdsWithSpecialCharactersRoundTrip() {
        // The quotes and the backslash need escaping in JSON; together with the comma, semicolon,
        // equals sign and non-ASCII letter they also test the INI encoding around it.
        const QString id = QStringLiteral("a \"b\", c\\d = é; [e]");
        SettingsStorageRepositoryImpl repository(preferences());
        // A map with a single member can be saved as it is; the others are not required.
        test::await(repository.save({{SettingsParams::selectedTheme, SettingsParamString{id}}}));
        SettingsStorageRepositoryImpl restarted(preferences());
        const SettingsParamsMap read = test::await(restarted.read());
        // std::get also checks the kind: the id must come back as a text, not just under the right
        // name.
        QCOMPARE(std::get<SettingsParamString>(*read.find(SettingsParams::selectedTheme)).value,
                 id);
    }
};

QTEST_GUILESS_MAIN(TestSettingsStorage)
#include "test_settings_storage.moc"
