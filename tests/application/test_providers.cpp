/*
 * Exercises the Providers root by building it from options whose factories swap in temporary
 * settings files, hand-driven clocks, recorded notices and an in-memory keyring. A typical test
 * sets the options, creates Providers, looks up an object to trigger its factory, and then checks
 * the state or what the substitutes recorded. Env, Log and the local time zone are shared by the
 * whole process, so their values have to be set up before the objects that read them. The last
 * test checks the navigation log on its own, without Providers.
 */
#include "application/providers/providers.h"
#include "features/config/env.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/navigation_log.h"
#include "features/main/bloc/app/app_bloc.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/device/desktop_notifications.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/google_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"
#include "features/places/domain/time/clock_change_notice.h"
#include "features/settings/bloc/settings/settings_bloc.h"
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "features/theme/bloc/theme_bloc.h"
#include "features/user/bloc/auth/auth_bloc.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "settings/fake_host.h"
#include "shared/domain/entities/timezone.h"
#include "support/manual_wall_clock.h"
#include "user/memory_keyring.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Pulls the statically linked QML module into the test program, so that the inline component in
// startTabFollowsTheBackend() can import Hourlune.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

// Qt Test runs the private slots in order and calls a slot once per row of its `_data` partner.
// The temporary directory lasts for the whole run, so a file name used twice finds what was
// written earlier; tests that need a fresh store use a name of their own.
class TestProviders : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Each call opens a new QSettings, but objects on the same file within one process see each
    // other's changes. A test can therefore write through one and let the app's store read through
    // another.
    std::shared_ptr<QSettings> preferences(const QString &name) {
        return std::make_shared<QSettings>(m_dir.filePath(name), QSettings::IniFormat);
    }

    // `settingsStores`, when given, counts the calls of the storage factory. The factory keeps the
    // bare pointer, so the counter has to outlive the Providers made from these options.
    ProvidersOptions options(const QString &file, int *settingsStores = nullptr) {
        ProvidersOptions options;
        options.uiLanguages = {QStringLiteral("en")};
        options.settingsStorage = [this, file, settingsStores] {
            if (settingsStores)
                ++*settingsStores;
            return std::make_shared<SettingsStorageRepositoryImpl>(preferences(file));
        };
        // No desktop notices unless a test asks for them: the suite holds on any date.
        options.clockChangeNotice = [] { return nullptr; };
        return options;
    }

private Q_SLOTS:
    // The system's preferred languages: the first that the app speaks wins, the country does
    // not matter, and English is the fallback.
    void language_data() {
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("language");
        QTest::newRow("german") << QStringList{"de-DE"} << "en";
        QTest::newRow("russian") << QStringList{"ru-RU"} << "ru";
        QTest::newRow("russian in Ukraine") << QStringList{"ru-UA", "uk"} << "ru";
        QTest::newRow("plain russian") << QStringList{"ru"} << "ru";
        // German is skipped rather than ending the search: the fallback applies only after the
        // whole list has been tried.
        QTest::newRow("german then russian") << QStringList{"de-DE", "ru-RU"} << "ru";
        // The order of the list decides, so Russian further down does not displace English.
        QTest::newRow("english then russian") << QStringList{"en-GB", "ru-RU"} << "en";
        QTest::newRow("none") << QStringList{} << "en";
        QTest::newRow("french, japanese") << QStringList{"fr-FR", "ja"} << "en";
    }
    void language() {
        QFETCH(QStringList, preferred);
        QFETCH(QString, language);
        QCOMPARE(Providers::resolveLanguage(preferred), language);
    }

    // Russian installs every embedded Russian catalogue; English removes them again.
    void russianCatalogue() {
        ProvidersOptions ru = options(QStringLiteral("ru.ini"));
        ru.uiLanguages = {QStringLiteral("ru-RU")};
        Providers providers(std::move(ru));
        QCOMPARE(providers.language(), QStringLiteral("ru"));
        // translate() asks the translators installed on the application, so this checks that
        // constructing Providers was enough to install the catalogue, with no QML engine involved.
        QCOMPARE(QCoreApplication::translate("AppLocalizations", "Haptic feedback"),
                 QStringLiteral("Вибрация"));
        QCOMPARE(QCoreApplication::translate("AppLocalizations", "Request & Vote features"),
                 QStringLiteral("Сообщить о неисправности"));
        QCOMPARE(QCoreApplication::translate("AppLocalizations", "Add new place"),
                 QStringLiteral("Добавить новое место"));
        QSignalSpy changed(&providers, &Providers::languageChanged);
        // German is not spoken by the app and resolves to English. That is still a change from
        // Russian, hence exactly one signal.
        providers.setLanguage(QStringLiteral("de"));
        QCOMPARE(providers.language(), QStringLiteral("en"));
        QCOMPARE(changed.count(), 1);
        // With no catalogue installed, translate() returns the source text itself.
        QCOMPARE(QCoreApplication::translate("AppLocalizations", "Haptic feedback"),
                 QStringLiteral("Haptic feedback"));
    }

    // Each object is made on first lookup, once, and the containers share the one store.
    void lazyAndOnce() {
        int stores = 0;
        Providers providers(options(QStringLiteral("lazy.ini"), &stores));
        // Construction alone must not call the factory; the first bloc that needs the store does.
        QCOMPARE(stores, 0);
        ThemeBloc *theme = providers.themeBloc();
        QVERIFY(theme);
        QCOMPARE(stores, 1);
        QCOMPARE(providers.themeBloc(), theme);
        SettingsBloc *settings = providers.settingsBloc();
        QCOMPARE(providers.settingsBloc(), settings);
        // Still one: the settings bloc received the store already made for the theme bloc.
        QCOMPARE(stores, 1);
        QCOMPARE(providers.appBloc(), providers.appBloc());
        QCOMPARE(providers.placeStorageRepository(), providers.placeStorageRepository());
        QCOMPARE(providers.themeBlocObject(), static_cast<QObject *>(theme));
    }

    // The root going away closes every container made; none is made after.
    void closedWithRoot() {
        auto providers = std::make_unique<Providers>(options(QStringLiteral("close.ini")));
        ThemeBloc *theme = providers->themeBloc();
        AppBloc *app = providers->appBloc();
        // The spy is attached before closing so that it can tell closing from destruction:
        // closeAll() leaves the objects alive, which is why isClosed() can still be asked below,
        // and only the reset destroys them.
        QSignalSpy themeClosed(theme, &QObject::destroyed);
        providers->closeAll();
        QVERIFY(theme->isClosed());
        QVERIFY(app->isClosed());
        // The places bloc was not looked up before closing, so a null here shows that a late
        // lookup creates nothing.
        QCOMPARE(providers->placesBloc(), nullptr);
        providers.reset();
        QCOMPARE(themeClosed.count(), 1);
    }

    // The places state reads the system's zone on every tick of the app clock and at once when
    // the system reports a zone change, before the clock is read; it has no timer of its own.
    void systemZoneReadWithTheAppClock() {
        // The local zone is global and this test moves it twice, so the original is kept and put
        // back at the end.
        const QTimeZone before = localTimeZone();
        // Shared with the zone source below, which reads it afresh on each call; assigning to it
        // plays the part of the user changing the system's zone.
        auto zone = std::make_shared<QString>(QStringLiteral("Asia/Tokyo"));
        ManualWallClock *clock = nullptr;
        ProvidersOptions opts = options(QStringLiteral("zone.ini"));
        opts.placeStorage = [this] {
            return std::make_shared<PlaceLocalStorageRepository>(std::make_unique<QSettings>(
                m_dir.filePath(QStringLiteral("zone-places.ini")), QSettings::IniFormat));
        };
        opts.placesBloc = [zone](std::shared_ptr<PlaceStorageRepository> storage) {
            auto bloc = std::make_unique<PlacesBloc>(
                std::move(storage), []() -> QCoro::Task<LocationReading> { co_return {}; });
            // Replaces the real system lookup, so the outcome does not depend on the zone of the
            // machine running the test.
            bloc->setSystemZoneSource([zone] { return *zone; });
            return bloc;
        };
        opts.appBloc = [&clock] {
            auto owned = std::make_unique<ManualWallClock>(
                QDateTime(QDate(2026, 12, 15), QTime(10, 0, 30), Qt::UTC));
            // AppBloc owns the clock and the test keeps only a bare pointer. It is null until this
            // factory runs, which must have happened by the first advance() below.
            clock = owned.get();
            return std::make_unique<AppBloc>(std::move(owned));
        };
        Providers providers(std::move(opts));
        providers.startPlaces();
        PlacesBloc *places = providers.placesBloc();
        QCOMPARE(places->state().systemZone, QStringLiteral("Asia/Tokyo"));

        *zone = QStringLiteral("Europe/Berlin");
        // From 10:00:30 to 10:00:50: the minute has not changed, so the new zone must go
        // unnoticed.
        clock->advance(std::chrono::seconds(20));
        QCOMPARE(places->state().systemZone, QStringLiteral("Asia/Tokyo")); // no tick yet
        QString zoneAtTick;
        // Recorded from inside the app clock's state change. If the zone were applied only after
        // that signal, the old one would be stored here.
        connect(providers.appBloc(), &BlocBase::stateChanged, this,
                [&] { zoneAtTick = localTimeZone().id(); });
        // Now 10:01:10, past the full minute, which brings the tick.
        clock->advance(std::chrono::seconds(20));
        QCOMPARE(places->state().systemZone, QStringLiteral("Europe/Berlin"));
        QCOMPARE(zoneAtTick, QStringLiteral("Europe/Berlin"));

        *zone = QStringLiteral("America/New_York");
        // No time passes here: the system's report alone has to update both the places state and
        // the app clock.
        Q_EMIT clock->zoneChanged();
        QCOMPARE(places->state().systemZone, QStringLiteral("America/New_York"));
        QCOMPARE(zoneAtTick, QStringLiteral("America/New_York"));
        setLocalTimeZone(before);
    }

    // Google with a key, the offline city database without (or with an empty one).
    void placeClient_data() {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<bool>("google");
        QTest::newRow("key") << QByteArray("GOOGLE_MAP_API_KEY=abc123\n") << true;
        QTest::newRow("empty key") << QByteArray("GOOGLE_MAP_API_KEY=\n") << false;
        QTest::newRow("no key") << QByteArray("UPDATER_STATIC_URL=https://x.test/\n") << false;
    }
    void placeClient() {
        QFETCH(QByteArray, env);
        QFETCH(bool, google);
        // Each row truncates and rewrites the same file, so the key of an earlier row is not left
        // in it.
        QFile file(m_dir.filePath(QStringLiteral(".env")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(env);
        // Closing flushes the buffered bytes; Env opens the file by name and would otherwise find
        // it empty.
        file.close();
        Env::instance().load(file.fileName());

        ProvidersOptions ru = options(QStringLiteral("client.ini"));
        ru.uiLanguages = {QStringLiteral("ru")};
        Providers providers(std::move(ru));
        auto client = providers.locationsRepository();
        // A second lookup must give the same client, since the places state is compared with it by
        // pointer below.
        QCOMPARE(providers.locationsRepository(), client);
        if (google) {
            // The cast gives null for another class, so it checks which client was chosen as well
            // as giving access to its language.
            auto *googleClient = dynamic_cast<GoogleLocationsRepository *>(client.get());
            QVERIFY(googleClient);
            QCOMPARE(googleClient->language(), QStringLiteral("ru"));
        } else {
            auto *offline = dynamic_cast<GeonamesLocationsRepository *>(client.get());
            QVERIFY(offline);
            // The offline client names cities in the session's language too.
            QCOMPARE(offline->language(), QStringLiteral("ru"));
        }
        // The main screen's start-up hands this very client to the places state.
        providers.startPlaces();
        QCOMPARE(providers.placesBloc()->locationsRepository(), client);
    }

    // The main screen's start-up also starts the notice before the own zone's clocks change:
    // once the stored settings are in, and only while its switch is on.
    void clockChangeNotice_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("notices");
        // An empty string means that nothing is written to the file, so this row covers the
        // default value of the switch.
        QTest::newRow("switch on by default") << "" << 1;
        QTest::newRow("switch off") << "{\"notify_clock_changes\":false}" << 0;
    }
    void clockChangeNotice() {
        QFETCH(QString, stored);
        QFETCH(int, notices);
        // Keeps the body of each notice and ignores the first argument, so the checks concern only
        // the wording and the number of notices.
        struct Recording : DesktopNotifications {
            void notify(const QString &, const QString &body) override { bodies << body; }
            QStringList bodies;
        };
        auto sink = std::make_shared<Recording>();
        // The row's name is part of the file name, so the stored switch of one row cannot reach
        // the other.
        const QString file = QStringLiteral("notice-%1.ini").arg(QTest::currentDataTag());
        // Written before Providers exists, so the first load of the settings already finds it.
        if (!stored.isEmpty())
            preferences(file)->setValue(QStringLiteral("settings_storage"), stored);
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        ProvidersOptions given = options(file);
        // The day before Europe's clocks go back.
        given.clock = [] { return QDateTime(QDate(2026, 10, 24), QTime(12, 0), QTimeZone::utc()); };
        // The notice gets a settings file apart from the one holding the switch. It too is named
        // after the row, so nothing the notice stores in one row affects the next.
        given.clockChangeNotice = [this, sink, file] {
            return std::make_unique<ClockChangeNotice>(sink, preferences(u"store-"_qs + file));
        };
        given.placesBloc = [](std::shared_ptr<PlaceStorageRepository> storage) {
            return std::make_unique<PlacesBloc>(
                std::move(storage),
                []() -> QCoro::Task<LocationReading> { co_return LocationReading{}; });
        };
        {
            Providers providers(std::move(given));
            providers.startPlaces();
            QTRY_VERIFY(providers.settingsBloc()->isReady());
            // The absence of a notice cannot be waited for, so the event loop runs for a fixed
            // time in which an unwanted one could show up.
            QTest::qWait(50);
            QCOMPARE(sink->bodies.size(), notices);
            // On 25 October 2026 Berlin leaves summer time at 01:00 UTC, which is 03:00 on the
            // clocks in force until then. At the given time, 14:00 on the 24th in Berlin, that is
            // tomorrow.
            if (notices)
                QCOMPARE(sink->bodies.first(), u"Berlin: clocks go back 1 h at 03:00 tomorrow"_qs);
            // Further changes of the settings bring no second notice.
            providers.settingsBloc()->change(u"relative_timezone_offset"_qs, true);
            QTest::qWait(20);
            QCOMPARE(sink->bodies.size(), notices);
        }
        // Runs after the inner scope has destroyed Providers, so the notice does not see the zone
        // change back.
        setLocalTimeZone(QTimeZone::systemTimeZone());
    }

    // Hidden, nothing ticks: the notice wakes once, at the own zone's midnight that begins the
    // day before the change, and says it then.
    void clockChangeNoticeWakesAtMidnight() {
        struct Recording : DesktopNotifications {
            void notify(const QString &, const QString &body) override { bodies << body; }
            QStringList bodies;
        };
        auto sink = std::make_shared<Recording>();
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        ProvidersOptions given = options(u"notice-midnight.ini"_qs);
        ManualWallClock *clock = nullptr;
        // The notice has a clock of its own here, separate from the app's. The test drives it
        // through the bare pointer, while ownership goes to the caller of the factory.
        given.noticeClock = [&clock] {
            auto made = std::make_unique<ManualWallClock>(
                QDateTime(QDate(2026, 10, 23), QTime(12, 0), QTimeZone::utc()));
            clock = made.get();
            return made;
        };
        given.clockChangeNotice = [this, sink] {
            return std::make_unique<ClockChangeNotice>(sink, preferences(u"store-midnight.ini"_qs));
        };
        given.placesBloc = [](std::shared_ptr<PlaceStorageRepository> storage) {
            return std::make_unique<PlacesBloc>(
                std::move(storage),
                []() -> QCoro::Task<LocationReading> { co_return LocationReading{}; });
        };
        {
            Providers providers(std::move(given));
            providers.startPlaces();
            QTRY_VERIFY(providers.settingsBloc()->isReady());
            // Checks that the factory has run before the pointer is used.
            QVERIFY(clock);
            // Berlin is two hours ahead of UTC on this date, so its midnight beginning the 24th is
            // 22:00 UTC on the 23rd. The alarm is set one second past it. The check retries
            // because the alarm may be set shortly after the settings are ready.
            QTRY_COMPARE(clock->alarmAt(),
                         QDateTime(QDate(2026, 10, 23), QTime(22, 0, 1), QTimeZone::utc()));
            QCOMPARE(sink->bodies.size(), 0);
            // Taken as a baseline, so the next check does not depend on how often the alarm rang
            // during start-up.
            const int rings = clock->rings;
            clock->advance(std::chrono::hours(10)); // 22:00 UTC: not yet midnight in Berlin
            QCOMPARE(clock->rings, rings);
            // From 22:00:00 to 22:00:02, which passes the alarm at 22:00:01.
            clock->advance(std::chrono::seconds(2));
            QCOMPARE(sink->bodies, QStringList{u"Berlin: clocks go back 1 h at 03:00 tomorrow"_qs});
            // After ringing, the alarm moves on to the next Berlin midnight. That is again 22:00
            // UTC, because summer time ends only three hours after it.
            QCOMPARE(clock->alarmAt(),
                     QDateTime(QDate(2026, 10, 24), QTime(22, 0, 1), QTimeZone::utc()));

            // Switched off, it waits for the switch rather than for the next midnight.
            providers.settingsBloc()->change(u"notify_clock_changes"_qs, false);
            // The switch takes the pending alarm away altogether, so no later midnight can wake
            // the notice.
            QTRY_VERIFY(!clock->hasAlarm());
        }
        setLocalTimeZone(QTimeZone::systemTimeZone());
    }

    // The help links: the mail link carries the encoded subject; the board link its token and an
    // empty single-sign-on token; an address that is not set (or unsafe) gives no link.
    void helpLinks() {
        ProvidersOptions given = options(QStringLiteral("links.ini"));
        given.supportEmail = QStringLiteral("help@hourlune.test");
        given.feedbackUrl = QStringLiteral("https://board.example.test/b");
        given.feedbackBoardToken = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        Providers providers(std::move(given));
        // The subject reads "Hourlune feedback/bugs"; in a query the space becomes %20 and the
        // slash %2F.
        QCOMPARE(providers.supportMailUrl(),
                 QStringLiteral("mailto:help@hourlune.test?subject=Hourlune%20feedback%2Fbugs"));
        // The single-sign-on parameter stays in the link even though its value is empty.
        QCOMPARE(providers.feedbackBoardUrl(),
                 QStringLiteral("https://board.example.test/b?boardToken="
                                "0f8fad5b-d9cb-469f-a165-70867728950e&ssoToken="));

        ProvidersOptions unset = options(QStringLiteral("links.ini"));
        unset.supportEmail = QString();
        unset.feedbackUrl = QString();
        Providers none(std::move(unset));
        QCOMPARE(none.supportMailUrl(), QString());
        QCOMPARE(none.feedbackBoardUrl(), QString());

        ProvidersOptions unsafe = options(QStringLiteral("links.ini"));
        // This address brings a query of its own, which would add a recipient to the mail, and the
        // board address below has a script scheme. Both must give an empty string, not a trimmed
        // link.
        unsafe.supportEmail = QStringLiteral("a@b.test?bcc=someone@else.test");
        unsafe.feedbackUrl = QStringLiteral("javascript:alert(1)");
        Providers bad(std::move(unsafe));
        QCOMPARE(bad.supportMailUrl(), QString());
        QCOMPARE(bad.feedbackBoardUrl(), QString());
    }

    void version() {
        Providers providers(options(QStringLiteral("version.ini")));
        // Three dotted numbers, a plus sign and one more number, such as 1.4.0+27. The anchors
        // reject any text before or after, and a failure prints the actual value.
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+\\+\\d+$"))
                     .match(providers.version())
                     .hasMatch(),
                 qPrintable(providers.version()));
    }

    // A first run with default settings registers the autostart entry through the host.
    void firstRunRegistersLaunchAtLogin() {
        // Providers is not handed the host, so the host is declared first: it is in place when the
        // settings are made and outlives them.
        MemoryLoginItem item;
        RecordingHost host(item);
        Providers providers(options(QStringLiteral("first-run.ini")));
        SettingsBloc *settings = providers.settingsBloc();
        QVERIFY(settings->launchAtStart());
        QTRY_VERIFY(settings->isReady());
        // Registration may follow the load of the settings rather than coincide with it, hence a
        // second wait.
        QTRY_VERIFY(item.enabled);
        QVERIFY(host.calls.contains(QStringLiteral("launchAtStartupSetEnabled(1)")));
    }

    // The app opens on the friends tab only when there is a server to sign in to; the server
    // comes from the environment file (the build setting of the tests is empty). A refused
    // address is no server, and the friends tab is told which one was refused.
    void startTabFollowsTheBackend_data() {
        QTest::addColumn<QByteArray>("env");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("refused");
        QTest::newRow("none") << QByteArray("GOOGLE_MAP_API_KEY=\n") << "/main/places"
                              << "";
        // A key with an empty value must behave like a missing key: no server and nothing refused.
        QTest::newRow("empty value") << QByteArray("HOURLUNE_BACKEND_BASE_URL=\n") << "/main/places"
                                     << "";
        QTest::newRow("https") << QByteArray("HOURLUNE_BACKEND_BASE_URL=https://pb.example.org\n")
                               << "/main/users"
                               << "";
        // Plain http is accepted for the loopback address; the next row has the same scheme with
        // another host and is refused.
        QTest::newRow("http on this computer")
            << QByteArray("HOURLUNE_BACKEND_BASE_URL=http://127.0.0.1:8090\n") << "/main/users"
            << "";
        QTest::newRow("http elsewhere")
            << QByteArray("HOURLUNE_BACKEND_BASE_URL=http://pb.example.org\n") << "/main/places"
            << "http://pb.example.org";
    }
    void startTabFollowsTheBackend() {
        QFETCH(QByteArray, env);
        QFETCH(QString, start);
        QFETCH(QString, refused);
        QFile file(m_dir.filePath(QStringLiteral("backend.env")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(env);
        file.close();
        Env::instance().load(file.fileName());
        // Cleared after the file is loaded, so the warnings counted below come only from what this
        // row does next.
        Log::instance().clear();

        // Shared with the repository, so the test can still see afterwards which calls were made
        // on it.
        auto keyring = std::make_shared<MemoryKeyring>();
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        ProvidersOptions given = options(QStringLiteral("start.ini"));
        given.pocketBase = [keyring] {
            PocketBaseOptions pb; // the address as the app finds it
            pb.keyring = keyring;
            return std::make_unique<PocketBaseRepository>(pb);
        };
        // Has to come before the component is created: its bindings look up Providers and would
        // otherwise find no options for this engine.
        Providers::setOptionsForEngine(&engine, std::move(given));
        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Hourlune\n"
                          "QtObject { readonly property string start: AppRouter.currentLocation\n"
                          "  readonly property string file: Providers.settingsFilePath }",
                          QUrl());
        // Declared after the engine, so the object is destroyed before the engine it belongs to.
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        QCOMPARE(probe->property("start").toString(), start);
        // The path offered to QML is that of the environment file loaded above, not that of
        // start.ini.
        QCOMPARE(probe->property("file").toString(), QFileInfo(file).absoluteFilePath());
        // Fetched through the engine, so these checks look at the same Providers that the QML
        // bindings used.
        AuthBloc *auth = Providers::of(&engine)->authBloc();
        // The expected value follows from the row: opening on the friends tab and having a server
        // must go together.
        QCOMPARE(auth->backendConfigured(), start == QLatin1String("/main/users"));
        QCOMPARE(auth->refusedBackendAddress(), refused);
        // Nothing to sign in to: the keyring is not asked for a stored sign-in.
        if (start != QLatin1String("/main/users"))
            QVERIFY(keyring->calls.isEmpty());
        // A refused address is explained in the log, naming the address and the file.
        QStringList warnings;
        for (const LogEntry &entry : Log::instance().entries())
            if (entry.level == LogLevel::Warning)
                warnings << entry.message;
        if (!refused.isEmpty()) {
            QCOMPARE(warnings.size(), 1);
            QVERIFY2(warnings.first().contains(refused) &&
                         warnings.first().contains(QFileInfo(file).absoluteFilePath()) &&
                         warnings.first().contains(QLatin1String("https://")),
                     qPrintable(warnings.first()));
        } else {
            QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        }
        // Env outlives this test, so the row's address is dropped before the next row or test
        // reads it.
        Env::instance().reset();
    }

    void navigationEntries() {
        QCOMPARE(NavigationLog::entryText(true, QStringLiteral("LogViewer"), {}),
                 QStringLiteral("Open route named LogViewer"));
        // The first argument tells opening (true) from closing (false). Arguments are added on a
        // second line as compact JSON, and an empty map adds no such line.
        QCOMPARE(NavigationLog::entryText(false, QStringLiteral("Search"),
                                          QVariantMap{{QStringLiteral("q"), 1}}),
                 QStringLiteral("Close route named Search\nArguments: {\"q\":1}"));
        // A route without a name gives an empty text.
        QCOMPARE(NavigationLog::entryText(true, QString(), QVariantMap{}), QString());

        Log::instance().clear();
        NavigationLog log;
        log.opened(QStringLiteral("LogViewer"));
        // Closing an unnamed route adds nothing, so the log holds just the entry for LogViewer.
        log.closed(QString());
        QCOMPARE(Log::instance().entries().size(), size_t(1));
        QCOMPARE(Log::instance().entries().front().kind, LogEntry::Kind::Route);
    }
};

// Supplies main() with an application object, which the translations and the event loop behind the
// waits depend on.
QTEST_MAIN(TestProviders)
#include "test_providers.moc"
