/*
 * Runs SettingsBloc over a real INI file and a recording launch-at-startup host, and checks what
 * it restores, what it saves and what it asks of the login item. init() gives each row its own
 * file, host and uncaught handler, startBloc() builds the repository and bloc on top, and
 * cleanup() lets late calls finish before it takes the host away. Stored text and the login item's
 * state must be in place before startBloc(), because the restore and the launch check begin there.
 * States and saves can be checked right after change(), while calls to the login item arrive later
 * and have to be waited for.
 */
#include "fake_host.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/settings/bloc/settings/settings_bloc.h"
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "features/settings/services/app_service.h"
#include "features/theme/bloc/theme_bloc.h"

#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;
using namespace hourlune::test;

namespace {

// Has to equal the key the repository uses: the tests plant and read entries under it without
// going through the repository.
const QString kKey = QStringLiteral("settings_storage");

// Counts the writes that reach the real store.
class CountingRepository : public SettingsStorageRepositoryImpl {
public:
    using SettingsStorageRepositoryImpl::SettingsStorageRepositoryImpl;
    int saves = 0;
    // This is a plain function and not a coroutine, so the count rises at the call itself, even if
    // the returned task later fails.
    QCoro::Task<> save(SettingsParamsMap params) override {
        ++saves;
        return SettingsStorageRepositoryImpl::save(std::move(params));
    }
};

// Counts from the last Log::clear(), which init() does, so the number belongs to the current row
// alone.
int errorEntries() {
    int count = 0;
    for (const LogEntry &entry : Log::instance().entries())
        count += entry.level == LogLevel::Error ? 1 : 0;
    return count;
}

} // namespace

class TestSettingsBloc : public QObject {
    Q_OBJECT

private:
    // One folder serves the whole run; init() keeps the rows apart by file name.
    QTemporaryDir m_dir;
    std::shared_ptr<QSettings> m_preferences;
    std::shared_ptr<CountingRepository> m_repository;
    // Declared before m_host, which works on it, so that it is destroyed after it.
    MemoryLoginItem m_item;
    std::unique_ptr<RecordingHost> m_host;
    QStringList m_uncaught;

    // Builds a new repository each time, so saves starts again at 0, over whatever m_preferences
    // points to at that moment.
    std::unique_ptr<SettingsBloc> startBloc() {
        m_repository = std::make_shared<CountingRepository>(m_preferences);
        auto bloc = std::make_unique<SettingsBloc>(std::make_shared<AppService>(), m_repository);
        // The restore may be finished by the time the constructor returns. Waiting for the signal
        // without this check would then run into the full five seconds.
        if (!bloc->isReady()) {
            QSignalSpy ready(bloc.get(), &SettingsBloc::ready);
            if (!ready.wait(5000))
                qWarning("SettingsBloc never became ready");
        }
        return bloc;
    }
    // Gives an empty string when there is no entry; tests that care about the difference use
    // contains().
    QString stored() const { return m_preferences->value(kKey).toString(); }
    void store(const QString &text) { m_preferences->setValue(kKey, text); }

private Q_SLOTS:
    // Runs before each data row. The row's name is appended after the extension: "on, registered"
    // gives "startUpLaunchCheck.inion,_registered", while a test without rows gets just its
    // function name and ".ini".
    void init() {
        QVERIFY(m_dir.isValid());
        const QString file =
            m_dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()) +
                           QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        // Must come before QSettings opens the file, or values left by an earlier run of the same
        // row would count as stored settings.
        QFile::remove(file);
        m_preferences = std::make_shared<QSettings>(file, QSettings::IniFormat);
        m_item.enabled = false;
        m_host = std::make_unique<RecordingHost>(m_item);
        m_uncaught.clear();
        // Collects failures that nothing else caught as "context: description", so a test can
        // check their number as well as their origin.
        setUncaughtHandler([this](std::exception_ptr error, const QString &context) {
            m_uncaught << context + QStringLiteral(": ") + describeException(error);
        });
        Log::instance().clear();
    }

    void cleanup() {
        QTest::qWait(20); // let calls still on their way reach this test's host
        m_host.reset();
        // The handler captures this object, so it is removed together with the test it served.
        setUncaughtHandler({});
    }

    // No entry yet: the defaults, nothing written, and launch at login switched on.
    void firstRunTurnsLaunchAtLoginOn() {
        auto bloc = startBloc();
        QCOMPARE(bloc->state().params, kDefaultSettingsParams());
        // The launch check may still be running when the bloc reports ready, so its effect is
        // waited for.
        QTRY_VERIFY(m_item.enabled);
        // The question comes twice because the start-up check asks once and enable() asks again
        // before it sends the change.
        QCOMPARE(m_host->calls, QStringList({"launchAtStartupIsEnabled", "launchAtStartupIsEnabled",
                                             "launchAtStartupSetEnabled(1)"}));
        QVERIFY(!m_preferences->contains(kKey));
        QCOMPARE(m_repository->saves, 0);
        QVERIFY(m_uncaught.isEmpty());
    }

    // storedSetting is raw JSON put in place of %1, so "\"no\"" stands for a JSON text and not for
    // a switch. A single question means that the check found nothing to do.
    void startUpLaunchCheck_data() {
        QTest::addColumn<QString>("storedSetting");
        QTest::addColumn<bool>("registered");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("registeredAfter");
        const QStringList ask{"launchAtStartupIsEnabled"};
        QTest::newRow("on, registered") << "true" << true << ask << true;
        QTest::newRow("off, not registered") << "false" << false << ask << false;
        // The start-up check never switches a registration off.
        QTest::newRow("off, registered") << "false" << true << ask << true;
        QTest::newRow("on, not registered")
            << "true" << false
            << QStringList{"launchAtStartupIsEnabled", "launchAtStartupIsEnabled",
                           "launchAtStartupSetEnabled(1)"}
            << true;
        // A text is not a boolean, so the setting falls back to its default, true, and the calls
        // are those of the row before.
        QTest::newRow("of the other kind counts as the default")
            << "\"no\"" << false
            << QStringList{"launchAtStartupIsEnabled", "launchAtStartupIsEnabled",
                           "launchAtStartupSetEnabled(1)"}
            << true;
    }

    // The restored setting (not the default) decides.
    void startUpLaunchCheck() {
        QFETCH(QString, storedSetting);
        QFETCH(bool, registered);
        QFETCH(QStringList, calls);
        QFETCH(bool, registeredAfter);
        store(QStringLiteral("{\"launch_at_start\":%1}").arg(storedSetting));
        m_item.enabled = registered;
        auto bloc = startBloc();
        // This stops at the first match, which for a one-call row could come just before an
        // unwanted second call. The comparison after the wait would catch that.
        QTRY_COMPARE(m_host->calls, calls);
        QTest::qWait(20); // nothing more follows
        QCOMPARE(m_host->calls, calls);
        QCOMPARE(m_item.enabled, registeredAfter);
    }

    // The other four keep their defaults; the next change writes all five, in order.
    void partialEntryIsCompletedAtTheNextChange() {
        store(QStringLiteral("{\"selected_theme\":\"nord\"}"));
        auto bloc = startBloc();
        QCOMPARE(bloc->selectedTheme(), QStringLiteral("nord"));
        QVERIFY(bloc->enabledHapticFeedback());
        QVERIFY(!bloc->relativeTimezoneOffset());
        QVERIFY(bloc->transparentBackground());
        QVERIFY(bloc->launchAtStart());
        // Defaults are filled in only in memory; restoring leaves the short entry as it was.
        QCOMPARE(stored(), QStringLiteral("{\"selected_theme\":\"nord\"}"));

        // The text is compared without waiting, so the write has to reach QSettings before
        // change() returns. Members follow the order of the defaults: the theme, stored alone
        // before, now comes fourth.
        bloc->change(QStringLiteral("relative_timezone_offset"), true);
        QCOMPARE(
            stored(),
            QStringLiteral(
                "{\"enabled_haptic_feedback\":true,\"relative_timezone_offset\":true,"
                "\"transparent_background\":true,\"selected_theme\":\"nord\","
                "\"launch_at_start\":true,\"time_format\":\"24h\",\"notify_clock_changes\":true}"));
    }

    void damagedEntries_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("errors");
        // JSON null reads as an empty map and logs nothing. The other two rows, a wrong outer type
        // and broken syntax, log one error each.
        QTest::newRow("null") << "null" << 0;
        QTest::newRow("array") << "[\"nord\"]" << 1;
        QTest::newRow("not json") << "{selected_theme: nord" << 1;
    }

    // A failed restore logs one error, keeps the defaults and the entry until the next change.
    void damagedEntries() {
        QFETCH(QString, text);
        QFETCH(int, errors);
        store(text);
        auto bloc = startBloc();
        QCOMPARE(errorEntries(), errors);
        QCOMPARE(bloc->state().params, kDefaultSettingsParams());
        QCOMPARE(stored(), text);
        // The failed restore is handled inside the bloc: it shows in the log but must not reach
        // the uncaught handler.
        QVERIFY(m_uncaught.isEmpty());

        // The first change replaces the damaged text with a full map, made of the defaults and
        // this one value.
        bloc->change(QStringLiteral("transparent_background"), false);
        QCOMPARE(
            stored(),
            QStringLiteral(
                "{\"enabled_haptic_feedback\":true,\"relative_timezone_offset\":false,"
                "\"transparent_background\":false,\"selected_theme\":\"default\","
                "\"launch_at_start\":true,\"time_format\":\"24h\",\"notify_clock_changes\":true}"));
    }

    void wrongKindsReadAsDefaults() {
        // Each member is judged by itself. The valid false for transparent_background survives
        // although its three neighbours are of the wrong kind and fall back.
        store(QStringLiteral("{\"enabled_haptic_feedback\":1,\"relative_timezone_offset\":\"yes\","
                             "\"transparent_background\":false,\"selected_theme\":false}"));
        auto bloc = startBloc();
        QVERIFY(bloc->enabledHapticFeedback());
        QVERIFY(!bloc->relativeTimezoneOffset());
        QVERIFY(!bloc->transparentBackground());
        QCOMPARE(bloc->selectedTheme(), QStringLiteral("default"));
        QVERIFY(m_uncaught.isEmpty());
    }

    // Switching launch at login off: new state, whole map saved, registration removed.
    void switchingLaunchAtLoginOff() {
        // Already registered, so the start-up check has nothing to switch on and cannot mix its
        // own change with the one tested.
        m_item.enabled = true;
        auto bloc = startBloc();
        // Drops the question asked at start-up, so the list below holds only what change() causes.
        m_host->calls.clear();
        QSignalSpy states(bloc.get(), &BlocBase::stateChanged);

        bloc->change(QStringLiteral("launch_at_start"), false);
        QCOMPARE(states.count(), 1);
        QVERIFY(!bloc->launchAtStart());
        QCOMPARE(
            stored(),
            QStringLiteral("{\"enabled_haptic_feedback\":true,\"relative_timezone_offset\":false,"
                           "\"transparent_background\":true,\"selected_theme\":\"default\","
                           "\"launch_at_start\":false,\"time_format\":\"24h\",\"notify_clock_"
                           "changes\":true}"));
        // State and file are already up to date here, but the registration is removed by calls
        // that finish later.
        QTRY_VERIFY(!m_item.enabled);
        // One question and one change: disable() asks by itself, with no separate check before it.
        QCOMPARE(m_host->calls,
                 QStringList({"launchAtStartupIsEnabled", "launchAtStartupSetEnabled(0)"}));
    }

    // An equal value is still a new state and a new write; other settings touch no login item.
    void equalValueStillEmitsAndSaves() {
        auto bloc = startBloc();
        // Waits for the start-up registration to finish; otherwise its last call could land in the
        // list after it is cleared.
        QTRY_VERIFY(m_item.enabled);
        m_host->calls.clear();
        QSignalSpy states(bloc.get(), &BlocBase::stateChanged);
        bloc->change(QStringLiteral("enabled_haptic_feedback"), true);
        bloc->change(QStringLiteral("enabled_haptic_feedback"), true);
        QCOMPARE(states.count(), 2);
        QCOMPARE(m_repository->saves, 2);
        // An unwanted call would arrive late, so the empty list means something only after a short
        // wait.
        QTest::qWait(20);
        QVERIFY(m_host->calls.isEmpty());
    }

    // What the settings screen does, then a new run: both containers come back as they were.
    void settingsAndThemeSurviveARestart() {
        {
            // The inner scope destroys both blocs before the second run starts, as closing the
            // program would.
            auto bloc = startBloc();
            ThemeBloc theme(m_repository);
            bloc->change(QStringLiteral("selected_theme"), QStringLiteral("catppuccin"));
            // The theme id is given to both blocs because each is checked for its own copy after
            // the restart.
            theme.change(QStringLiteral("catppuccin"));
            bloc->change(QStringLiteral("relative_timezone_offset"), true);
            bloc->change(QStringLiteral("enabled_haptic_feedback"), false);
        }
        const QString text = stored();
        QCOMPARE(text,
                 QStringLiteral("{\"enabled_haptic_feedback\":false,\"relative_timezone_offset\":"
                                "true,\"transparent_background\":true,\"selected_theme\":"
                                "\"catppuccin\",\"launch_at_start\":true,\"time_format\":\"24h\","
                                "\"notify_clock_changes\":true}"));

        // Pending values must be in the file before a second QSettings opens it. The old
        // repository keeps the former object until startBloc() replaces it.
        m_preferences->sync();
        m_preferences =
            std::make_shared<QSettings>(m_preferences->fileName(), QSettings::IniFormat);
        auto bloc = startBloc();
        ThemeBloc theme(m_repository);
        // The theme may be restored already, in which case its signal has passed; the spy is
        // created only if it is still to come.
        QVERIFY(theme.isRestored() || QSignalSpy(&theme, &ThemeBloc::restored).wait(2000));
        QCOMPARE(theme.themeId(), QStringLiteral("catppuccin"));
        QVERIFY(!bloc->enabledHapticFeedback());
        QVERIFY(bloc->relativeTimezoneOffset());
        QCOMPARE(bloc->selectedTheme(), QStringLiteral("catppuccin"));
        QCOMPARE(stored(), text); // restoring writes nothing
    }

    // The time format reads as one of its three values; whatever else was stored (another
    // kind, an unknown text) reads as the 24-hour default and is replaced at the next save.
    void timeFormatFallsBackToTheDefault_data() {
        // The two settings fall back independently, and each row gives the result for both.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("notify");
        QTest::newRow("absent") << "{}"
                                << "24h" << true;
        QTest::newRow("12-hour") << "{\"time_format\":\"12h\"}"
                                 << "12h" << true;
        QTest::newRow("system") << "{\"time_format\":\"system\",\"notify_clock_changes\":false}"
                                << "system" << false;
        QTest::newRow("unknown text") << "{\"time_format\":\"13h\"}"
                                      << "24h" << true;
        // The match is case-sensitive, so "12H" is as unknown as "13h".
        QTest::newRow("case differs") << "{\"time_format\":\"12H\"}"
                                      << "24h" << true;
        QTest::newRow("boolean") << "{\"time_format\":true,\"notify_clock_changes\":\"no\"}"
                                 << "24h" << true;
        // No conversion takes place: 12 does not become "12h", and 0 does not become false.
        QTest::newRow("number") << "{\"time_format\":12,\"notify_clock_changes\":0}"
                                << "24h" << true;
    }
    void timeFormatFallsBackToTheDefault() {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(bool, notify);
        store(text);
        auto bloc = startBloc();
        QCOMPARE(bloc->timeFormat(), format);
        QCOMPARE(bloc->notifyClockChanges(), notify);
        // An unusable value is replaced quietly and does not count as a failure.
        QVERIFY(m_uncaught.isEmpty());
        // A valid change must work from any starting value, also in the row that already holds
        // "12h".
        bloc->change(QStringLiteral("time_format"), QStringLiteral("12h"));
        QCOMPARE(bloc->timeFormat(), QStringLiteral("12h"));
        QVERIFY2(stored().contains(QStringLiteral("\"time_format\":\"12h\"")),
                 qPrintable(stored()));
    }

    // QML can only set a setting to its own kind.
    void changesOfTheWrongKindAreRefused() {
        auto bloc = startBloc();
        QSignalSpy states(bloc.get(), &BlocBase::stateChanged);
        // Three refusals: a boolean for a text, the text "false" for a switch, and a name that is
        // not a setting. None of them may emit a state.
        bloc->change(QStringLiteral("selected_theme"), true);
        bloc->change(QStringLiteral("enabled_haptic_feedback"), QStringLiteral("false"));
        bloc->change(QStringLiteral("volume"), true);
        QCOMPARE(states.count(), 0);
        // Only the kind is checked for a theme, so an unfamiliar name is accepted. It also proves
        // that the spy would have noticed the earlier changes.
        bloc->change(QStringLiteral("selected_theme"), QStringLiteral("disco"));
        QCOMPARE(states.count(), 1);
        QCOMPARE(bloc->selectedTheme(), QStringLiteral("disco"));
    }

    // No host serving the channel: the failure goes to the uncaught handling, nothing else breaks.
    void missingHostIsReportedNotFatal() {
        // Removed before the bloc exists, so the very first question at start-up finds nobody to
        // answer.
        m_host.reset();
        auto bloc = startBloc();
        QVERIFY(bloc->isReady());
        // The failure is already reported when startBloc() returns, and exactly once: with the
        // question unanswered, no change is tried.
        QVERIFY2(m_uncaught.size() == 1, qPrintable(m_uncaught.join(u'|')));
        QVERIFY2(m_uncaught.first().contains(QStringLiteral("launchAtStartupIsEnabled")),
                 qPrintable(m_uncaught.first()));
        // The setting is saved although the login item cannot follow. The second failure comes
        // from the later call and is therefore waited for.
        bloc->change(QStringLiteral("launch_at_start"), false);
        QVERIFY(stored().endsWith(QStringLiteral(
            "\"launch_at_start\":false,\"time_format\":\"24h\",\"notify_clock_changes\":true}")));
        QTRY_COMPARE(m_uncaught.size(), 2);
    }
};

QTEST_GUILESS_MAIN(TestSettingsBloc)
#include "test_settings_bloc.moc"
