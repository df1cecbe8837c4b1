/*
 * Makes the application's stores and state containers on demand, wires them together and gives QML
 * the values its screens read. A lookup uses the factory in the options where there is one and
 * otherwise builds the default object; containers look up their own dependencies first, so one
 * call can make a whole chain. startPlaces joins the places, the app clock, the settings and the
 * clock change notice, whose signals then all lead to _checkClockChange. closeAll sets the flag
 * that stops container lookups from making anything new and ends those checks, while store lookups
 * do not consult it.
 */
#include "application/providers/providers.h"

#include "build_config.h"
#include "features/config/backend_address.h"
#include "features/config/env.h"
#include "features/main/bloc/app/app_bloc.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/device/desktop_notifications.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/google_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"
#include "features/places/domain/time/clock_change_notice.h"
#include "features/settings/bloc/settings/settings_bloc.h"
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "features/settings/services/app_service.h"
#include "features/theme/bloc/theme_bloc.h"
#include "features/user/bloc/auth/auth_bloc.h"
#include "features/user/bloc/backend/backend_bloc.h"
#include "features/user/bloc/search_users/search_users_bloc.h"
#include "features/user/bloc/user/user_bloc.h"
#include "features/user/data/repositories/pocketbase_auth_repository.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/data/repositories/pocketbase_user_repository.h"
#include "widgets/clock_format.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSettings>
#include <QTranslator>
#include <QUrl>
#include <QUrlQuery>
#include <map>

namespace hourlune {

namespace {

// Options wait here from setOptionsForEngine until create takes them out. The engine pointer
// serves as a key only and is not dereferenced through this map.
std::map<const QQmlEngine *, ProvidersOptions> &engineOptions() {
    static std::map<const QQmlEngine *, ProvidersOptions> options;
    return options;
}

// An option that is set but empty still wins over the build setting, so a caller can switch a help
// link off. Only an unset option falls through to the build's value.
QString buildValue(const std::optional<QString> &given, const char *setting) {
    return given ? *given : QString::fromUtf8(setting);
}

} // namespace

Providers::Providers(ProvidersOptions options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options)) {
    const QStringList preferred =
        m_options.uiLanguages.isEmpty() ? QLocale::system().uiLanguages() : m_options.uiLanguages;
    // The language has to be settled before installTranslations, which reads m_language to decide
    // whether there is anything to install.
    m_language = resolveLanguage(preferred);
    installTranslations();
    QAccessible::installActivationObserver(this);
}

Providers::~Providers() {
    // QAccessible keeps a plain pointer to its observers, so this one must leave the list before
    // the object is gone.
    QAccessible::removeActivationObserver(this);
    // Closing comes before the resets below: every container is closed while the ones it refers to
    // still exist, and m_closed keeps a late lookup from making a new one halfway through the
    // teardown.
    closeAll();
    removeTranslations();
    // Containers before the stores they hold references to, in the reverse order of making.
    m_searchUsersBloc.reset();
    m_userBloc.reset();
    m_authBloc.reset();
    m_themeBloc.reset();
    m_appBloc.reset();
    m_settingsBloc.reset();
    m_placesBloc.reset();
}

Providers *Providers::create(QQmlEngine *qmlEngine, QJSEngine *) {
    ProvidersOptions options;
    auto &given = engineOptions();
    // The entry is moved out and erased, so it serves one registry only. An engine created later
    // at the same address would otherwise pick up options meant for the old one.
    if (const auto it = given.find(qmlEngine); it != given.end()) {
        options = std::move(it->second);
        given.erase(it);
    }
    auto *providers = new Providers(std::move(options));
    providers->m_engine = qmlEngine;
    return providers;
}

void Providers::setOptionsForEngine(QQmlEngine *engine, ProvidersOptions options) {
    engineOptions()[engine] = std::move(options);
}

Providers *Providers::of(QQmlEngine *engine) {
    // Goes through the engine's own singleton lookup, so C++ and QML share one instance. The
    // module, version and type name have to match the QML registration.
    return engine->singletonInstance<Providers *>(qmlTypeId("Hourlune", 1, 0, "Providers"));
}

QString Providers::resolveLanguage(const QStringList &preferred) {
    // Goes down the list and stops at the first language the app speaks: for "de-DE", "ru-RU",
    // "en-US" the first tag matches neither, the second gives "ru", and the third is not looked
    // at. An empty list ends in "en".
    for (const QString &tag : preferred) {
        // QLocale canonicalises legacy codes; "ru-RU", "ru_UA" and "ru" are all Russian.
        const QLocale::Language language = QLocale(tag).language();
        if (language == QLocale::Russian)
            return QStringLiteral("ru");
        if (language == QLocale::English)
            return QStringLiteral("en");
    }
    return QStringLiteral("en");
}

void Providers::setLanguage(const QString &language) {
    // Unlike resolveLanguage, this takes the bare code only: "ru" selects Russian, and anything
    // else, "ru-RU" included, becomes "en".
    const QString resolved = language == QLatin1String("ru") ? language : QStringLiteral("en");
    if (resolved == m_language)
        return;
    m_language = resolved;
    // The old catalogues go first because installTranslations returns early for English. From "ru"
    // to "en" the removal is the whole change, and texts fall back to their source strings.
    removeTranslations();
    installTranslations();
    // The engine re-evaluates its translated bindings before the signal goes out, so listeners to
    // languageChanged meet the new texts.
    if (m_engine)
        m_engine->retranslate();
    Q_EMIT languageChanged();
}

// Matches by suffix, so for "ru" it takes every file named like "*_ru.qm". A catalogue that fails
// to load is skipped and the others still count. The application does not own installed
// translators: the caller must keep the returned vector alive for as long as the texts are needed.
std::vector<std::unique_ptr<QTranslator>> installAppCatalogues(const QString &language) {
    std::vector<std::unique_ptr<QTranslator>> installed;
    const QDir dir(QStringLiteral(":/i18n"));
    for (const QString &file :
         dir.entryList({QStringLiteral("*_") + language + QStringLiteral(".qm")}, QDir::Files)) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(dir.filePath(file)))
            continue;
        QCoreApplication::installTranslator(translator.get());
        installed.push_back(std::move(translator));
    }
    return installed;
}

void Providers::installTranslations() {
    // English needs no catalogue, and translators can only be installed once an application object
    // exists.
    if (m_language != QLatin1String("ru") || !QCoreApplication::instance())
        return;
    m_translators = installAppCatalogues(m_language);
    // Qt's own catalogues for its standard controls and dialogs, where the system has them
    // (Debian: qt6-translations-l10n). The app's texts above do not depend on them.
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // Looks for names such as qtbase_ru.qm; a missing file just leaves Qt's own texts
    // untranslated. Qt searches the translator installed last first, so these are asked before the
    // app's catalogues.
    for (const QString &name : {QStringLiteral("qtbase"), QStringLiteral("qtdeclarative")}) {
        auto translator = std::make_unique<QTranslator>();
        if (!translator->load(QLocale(QLocale::Russian), name, QStringLiteral("_"), qtDir))
            continue;
        QCoreApplication::installTranslator(translator.get());
        m_translators.push_back(std::move(translator));
    }
    if (m_engine)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Runs from the event loop, when the engine may already be gone; m_engine is a
                // QPointer and is null by then. With this as the context object, the call is
                // dropped if the registry itself has been destroyed.
                if (m_engine)
                    m_engine->retranslate();
            },
            Qt::QueuedConnection);
}

void Providers::removeTranslations() {
    // Each translator is taken off the application before clear() deletes it.
    for (const auto &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
    m_translators.clear();
}

// Stores ---------------------------------------------------------------------------------------

std::shared_ptr<PlaceStorageRepository> Providers::placeStorageRepository() {
    if (!m_placeStorage)
        m_placeStorage = m_options.placeStorage ? m_options.placeStorage()
                                                : std::make_shared<PlaceLocalStorageRepository>();
    return m_placeStorage;
}

std::shared_ptr<SettingsStorageRepository> Providers::settingsStorageRepository() {
    if (!m_settingsStorage)
        m_settingsStorage = m_options.settingsStorage
                                ? m_options.settingsStorage()
                                : std::make_shared<SettingsStorageRepositoryImpl>();
    return m_settingsStorage;
}

// Both repositories and the sign-in and backend containers refer to this one object, so it must
// outlive them and must not be replaced once made.
PocketBaseRepository &Providers::pocketBaseRepository() {
    if (!m_pocketBase)
        m_pocketBase = m_options.pocketBase ? m_options.pocketBase()
                                            : std::make_unique<PocketBaseRepository>();
    return *m_pocketBase;
}

AuthRepository &Providers::authRepository() {
    if (!m_authRepository) {
        PocketBaseRepository &pb = pocketBaseRepository();
        m_authRepository = m_options.authRepository
                               ? m_options.authRepository(pb)
                               : std::make_unique<PocketBaseAuthRepository>(pb);
    }
    return *m_authRepository;
}

UserRepository &Providers::userRepository() {
    if (!m_userRepository) {
        PocketBaseRepository &pb = pocketBaseRepository();
        m_userRepository = m_options.userRepository
                               ? m_options.userRepository(pb)
                               : std::make_unique<PocketBaseUserRepository>(pb);
    }
    return *m_userRepository;
}

std::shared_ptr<LocationsRepository> Providers::locationsRepository() {
    if (m_locations)
        return m_locations;
    // A factory from the options decides alone: the API key is not read in that case.
    if (m_options.locations) {
        m_locations = m_options.locations(m_language);
        return m_locations;
    }
    const QString name = QStringLiteral("GOOGLE_MAP_API_KEY");
    // A key that is unset, empty or made of blanks only ends up empty here and selects the offline
    // database.
    const QString key =
        Env::instance().contains(name) ? Env::instance().get(name).trimmed() : QString();
    if (key.isEmpty()) {
        // Its index is made once a search needs it (the search screen opens, the device's
        // position is looked up): until then the start costs no memory for it.
        m_locations = std::make_shared<GeonamesLocationsRepository>(m_language);
    } else
        m_locations = std::make_shared<GoogleLocationsRepository>(key, QLocale(m_language));
    return m_locations;
}

// State containers -----------------------------------------------------------------------------

PlacesBloc *Providers::placesBloc() {
    // The pattern of the container lookups: once closed, a container that already exists is still
    // returned, but a missing one is not made and the result is null. Callers must be ready for
    // null after closeAll.
    if (!m_placesBloc && !m_closed) {
        auto storage = placeStorageRepository();
        m_placesBloc = m_options.placesBloc ? m_options.placesBloc(storage)
                                            : std::make_unique<PlacesBloc>(storage);
    }
    return m_placesBloc.get();
}

SettingsBloc *Providers::settingsBloc() {
    // Making it restores the settings and checks the launch-at-login registration.
    if (!m_settingsBloc && !m_closed) {
        // The registry keeps no pointer of its own to the service, unlike the storage, which the
        // theme container shares.
        auto service =
            m_options.appService ? m_options.appService() : std::make_shared<AppService>();
        m_settingsBloc = std::make_unique<SettingsBloc>(service, settingsStorageRepository());
    }
    return m_settingsBloc.get();
}

AppBloc *Providers::appBloc() {
    if (!m_appBloc && !m_closed)
        m_appBloc = m_options.appBloc ? m_options.appBloc() : std::make_unique<AppBloc>();
    return m_appBloc.get();
}

ThemeBloc *Providers::themeBloc() {
    if (!m_themeBloc && !m_closed)
        m_themeBloc = std::make_unique<ThemeBloc>(settingsStorageRepository());
    return m_themeBloc.get();
}

AuthBloc *Providers::authBloc() {
    if (!m_authBloc && !m_closed) {
        AuthRepository &auth = authRepository();
        m_authBloc = std::make_unique<AuthBloc>(auth, pocketBaseRepository());
    }
    return m_authBloc.get();
}

BackendBloc *Providers::backendBloc() {
    if (!m_backendBloc && !m_closed)
        m_backendBloc = std::make_unique<BackendBloc>(pocketBaseRepository());
    return m_backendBloc.get();
}

UserBloc *Providers::userBloc() {
    if (!m_userBloc && !m_closed) {
        // Dereferenced below without a check: m_closed is false here, so authBloc() returns the
        // existing container or makes one.
        AuthBloc *auth = authBloc();
        auto places = placeStorageRepository();
        m_userBloc = std::make_unique<UserBloc>(*auth, *places, userRepository());
        // The store is a member declared before m_userBloc, so the pointer stays valid for the
        // container's whole life.
        m_userBloc->setUnsentStatusStore(&m_unsentStatus);
    }
    return m_userBloc.get();
}

SearchUsersBloc *Providers::searchUsersBloc() {
    if (!m_searchUsersBloc && !m_closed) {
        // The longest chain starts here. On a fresh registry this one lookup makes the PocketBase
        // repository, the auth repository, the sign-in container, the place storage, the user
        // repository and the user container, in that order, before the search container itself.
        UserBloc *user = userBloc();
        m_searchUsersBloc = std::make_unique<SearchUsersBloc>(*user, userRepository());
    }
    return m_searchUsersBloc.get();
}

// QML sees the containers as plain objects; the engine must never take them over.
namespace {
// The containers belong to unique_ptr members; if the JavaScript collector deleted one as well, it
// would be freed twice. Null passes through, so QML sees null for a container that was not made
// before closing.
QObject *cppOwned(QObject *object) {
    if (object)
        QQmlEngine::setObjectOwnership(object, QQmlEngine::CppOwnership);
    return object;
}
} // namespace

QObject *Providers::placesBlocObject() {
    return cppOwned(placesBloc());
}
QObject *Providers::settingsBlocObject() {
    return cppOwned(settingsBloc());
}
QObject *Providers::appBlocObject() {
    return cppOwned(appBloc());
}
QObject *Providers::themeBlocObject() {
    return cppOwned(themeBloc());
}
QObject *Providers::authBlocObject() {
    return cppOwned(authBloc());
}
QObject *Providers::backendBlocObject() {
    return cppOwned(backendBloc());
}
QObject *Providers::userBlocObject() {
    return cppOwned(userBloc());
}
QObject *Providers::searchUsersBlocObject() {
    return cppOwned(searchUsersBloc());
}

// Screen helpers -------------------------------------------------------------------------------

void Providers::startPlaces() {
    // May be called again: the client is set and the places are loaded each time, the unique
    // connection does not double, and the notice part below is set up once.
    PlacesBloc *places = placesBloc();
    if (!places)
        return;
    // The client is handed over before load(), so it is in place when loading starts.
    places->setLocationsRepository(locationsRepository());
    // The system's zone is read again with every tick of the app clock (and at once when the
    // system reports a change), before the clock is read: the tick shows the new zone.
    if (AppBloc *clock = appBloc())
        connect(clock, &AppBloc::refreshing, places, &PlacesBloc::checkSystemZone,
                Qt::UniqueConnection);
    places->load();

    // The connections below are not unique ones. This return keeps a second call from repeating
    // them, which would run each check twice.
    if (m_clockChangeNotice || m_closed)
        return;
    m_clockChangeNotice =
        m_options.clockChangeNotice
            ? m_options.clockChangeNotice()
            : std::make_unique<ClockChangeNotice>(
                  std::make_shared<FreedesktopNotifications>(), std::make_shared<QSettings>(),
                  [](QTime time) { return ClockFormat::instance().text(time); });
    // A factory may answer with no notice at all; then no signal is connected and no alarm clock
    // is made.
    if (!m_clockChangeNotice)
        return;
    connect(places, &BlocBase::stateChanged, this, &Providers::_checkClockChange);
    if (SettingsBloc *settings = settingsBloc()) {
        connect(settings, &BlocBase::stateChanged, this, &Providers::_checkClockChange);
        connect(settings, &SettingsBloc::ready, this, &Providers::_checkClockChange);
    }
    m_noticeClock = m_options.noticeClock ? m_options.noticeClock() : WallClock::system();
    connect(m_noticeClock.get(), &WallClock::alarm, this, &Providers::_checkClockChange);
    connect(m_noticeClock.get(), &WallClock::jumped, this, &Providers::_checkClockChange);
    connect(m_noticeClock.get(), &WallClock::zoneChanged, this, &Providers::_checkClockChange);
    // The first check, for a place and settings that are already there. If the settings are still
    // loading it does nothing, and the ready signal brings it back.
    _checkClockChange();
}

void Providers::_checkClockChange() {
    // The connections outlive closeAll, so a signal that comes late ends here.
    if (!m_clockChangeNotice || m_closed || !m_placesBloc)
        return;
    const auto &place = m_placesBloc->state().currentUserPlace;
    // Without an own place both strings stay empty, and the check below still runs with the empty
    // zone.
    const QString zone = place ? place->timezone.location() : QString();
    const QString name = place && place->name ? *place->name : QString();
    // Not before the stored settings are in: the switch may be off.
    if (!m_settingsBloc || !m_settingsBloc->isReady())
        return;
    const bool enabled = m_settingsBloc->notifyClockChanges();
    // A clock from the options comes first, then the notice clock, then the system time. The same
    // moment serves the check and the next alarm, so the two cannot disagree across midnight.
    const QDateTime now = m_options.clock ? m_options.clock()
                          : m_noticeClock ? m_noticeClock->now()
                                          : QDateTime::currentDateTime();
    m_clockChangeNotice->check(zone, name, now, enabled);
    // Still null while startPlaces is connecting the first signals; the check itself does not need
    // it.
    if (!m_noticeClock)
        return;
    // Switched off, it waits for the switch.
    if (enabled)
        m_noticeClock->setAlarm(ClockChangeNotice::nextCheck(zone, now));
    else
        m_noticeClock->clearAlarm();
}

void Providers::closeAll() {
    if (m_closed)
        return;
    // Set before anything is closed: a lookup made while a container closes gets an existing
    // object or null, never a new one. It also makes a second call, such as the destructor's after
    // QML's, do nothing.
    m_closed = true;
    if (m_noticeClock)
        m_noticeClock->clearAlarm();
    // Dependants first: the search follows the user, the user follows the sign-in.
    if (m_searchUsersBloc)
        m_searchUsersBloc->close();
    if (m_userBloc)
        m_userBloc->close();
    if (m_authBloc)
        m_authBloc->close();
    if (m_backendBloc)
        m_backendBloc->close();
    if (m_themeBloc)
        m_themeBloc->close();
    if (m_appBloc)
        m_appBloc->close();
    if (m_settingsBloc)
        m_settingsBloc->close();
    if (m_placesBloc)
        m_placesBloc->close();
}

QString Providers::version() const {
    const PackageInfo info = AppService::packageInfo();
    // No version means no text, even if a build number is known. A version without a build number
    // stands alone, with no "+".
    if (info.version.isEmpty())
        return {};
    QString text = info.version;
    if (!info.buildNumber.isEmpty())
        text += QLatin1Char('+') + info.buildNumber;
    return text;
}

QString Providers::feedbackBoardUrl() const {
    const QString address = buildValue(m_options.feedbackUrl, build::kFeedbackUrl).trimmed();
    // Strict parsing turns a malformed address down instead of repairing it. The scheme must be
    // http or https, so an address without one gives an empty link too.
    const QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() ||
        (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return {};
    const QString token =
        buildValue(m_options.feedbackBoardToken, build::kFeedbackBoardToken).trimmed();
    QUrlQuery query(url);
    // Drops tokens already in the address so that neither key appears twice. With the query
    // "lang=en&boardToken=old" and the token "a&b" the result is
    // "lang=en&boardToken=a%26b&ssoToken=". The encoding matters: a bare "&" would cut the token
    // short.
    query.removeAllQueryItems(QStringLiteral("boardToken"));
    query.removeAllQueryItems(QStringLiteral("ssoToken"));
    QString text = query.query(QUrl::FullyEncoded);
    if (!token.isEmpty()) {
        // No single-sign-on token is passed: the key goes with an empty value.
        if (!text.isEmpty())
            text += QLatin1Char('&');
        text += QStringLiteral("boardToken=") +
                QString::fromLatin1(QUrl::toPercentEncoding(token)) + QStringLiteral("&ssoToken=");
    }
    QUrl link(url);
    // A null string removes the query altogether, while an empty one would leave a "?" at the end.
    link.setQuery(text.isEmpty() ? QString() : text);
    return link.toString(QUrl::FullyEncoded);
}

QString Providers::supportMailUrl() const {
    const QString address = buildValue(m_options.supportEmail, build::kSupportEmail).trimmed();
    // One plain address: anything that could add headers or recipients is refused.
    static const QRegularExpression plainAddress(
        QStringLiteral("^[^@\\s?&#,;:/]+@[^@\\s?&#,;:/]+$"));
    // "a@b" passes; "a@b,c@d" fails on the comma and "a@b?cc=c@d" on the question mark.
    if (!plainAddress.match(address).hasMatch())
        return {};
    // Both values go in with one arg() call, which does not scan inserted text again. The subject
    // holds "%20" and "%2F" once encoded, and chained calls could take such sequences for
    // placeholders.
    return QStringLiteral("mailto:%1?subject=%2")
        .arg(address, QString::fromLatin1(
                          QUrl::toPercentEncoding(QStringLiteral("Hourlune feedback/bugs"))));
}

bool Providers::isDesktop() const {
    return true; // the program only runs on desktop systems
}

bool Providers::backendConfigured() {
    // Not const, because asking may make the repository. An empty problem text means the address
    // is usable.
    return pocketBaseRepository().backendProblem().isEmpty();
}

QString Providers::settingsFilePath() const {
    // The qualifier picks the free function; without it the member would call itself.
    return hourlune::settingsFilePath();
}

bool Providers::accessibilityActive() const {
    // The bridge turns active only once the accessibility bus has answered; a session that
    // asks for accessibility from the start has it from the start.
    const bool bridge = m_accessibilityActive ? *m_accessibilityActive : QAccessible::isActive();
    // The variable counts only as a non-zero number: "1" turns it on, while unset, "0" or a word
    // reads as 0.
    return bridge || qEnvironmentVariableIntValue("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") != 0;
}

void Providers::accessibilityActiveChanged(bool active) {
    // Stored before the signal, because listeners read the property back through
    // accessibilityActive(). The call without an argument is the signal, not this override.
    m_accessibilityActive = active;
    Q_EMIT accessibilityActiveChanged();
}

} // namespace hourlune
