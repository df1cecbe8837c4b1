#pragma once

#include "features/main/bloc/app/wall_clock.h"
#include "features/places/domain/time/clock_change_notice.h"
#include "features/user/data/storage/unsent_status_settings.h"

#include <QAccessible>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QJSEngine;
class QQmlEngine;
class QTranslator;

namespace hourlune {

class AppBloc;
class AppService;
class AuthBloc;
class BackendBloc;
class AuthRepository;
class LocationsRepository;
class PlaceStorageRepository;
class PlacesBloc;
class PocketBaseRepository;
class SearchUsersBloc;
class SettingsBloc;
class SettingsStorageRepository;
class ThemeBloc;
class UserBloc;
class UserRepository;

// Installs the app's own catalogues for `language` (every area embeds one under :/i18n/) and
// hands them back: they stay installed while they live, until removed.
std::vector<std::unique_ptr<QTranslator>> installAppCatalogues(const QString &language);

// What the registry makes its objects from. Every factory left empty makes the app's own
// (preferences store, keyring, system language, build settings); tests replace some of them.
struct ProvidersOptions {
    std::function<std::shared_ptr<PlaceStorageRepository>()> placeStorage;
    std::function<std::shared_ptr<SettingsStorageRepository>()> settingsStorage;
    std::function<std::shared_ptr<AppService>()> appService;
    std::function<std::unique_ptr<PocketBaseRepository>()> pocketBase;
    std::function<std::unique_ptr<AuthRepository>(PocketBaseRepository &)> authRepository;
    std::function<std::unique_ptr<UserRepository>(PocketBaseRepository &)> userRepository;
    // The place client for a UI language ("en", "ru").
    std::function<std::shared_ptr<LocationsRepository>(const QString &language)> locations;
    std::function<std::unique_ptr<PlacesBloc>(std::shared_ptr<PlaceStorageRepository>)> placesBloc;
    std::function<std::unique_ptr<AppBloc>()> appBloc;
    // The notice before the own zone's clocks change (none: no notices); by default desktop
    // notifications over the session bus, remembering the last one in the preferences store.
    std::function<std::unique_ptr<ClockChangeNotice>()> clockChangeNotice;
    // The real moment the notice goes by.
    std::function<QDateTime()> clock;
    // The clock that wakes the notice at the own zone's midnight (the system's when not set).
    std::function<std::unique_ptr<WallClock>()> noticeClock;
    // The system's preferred languages, most preferred first; empty: the system's own.
    QStringList uiLanguages;
    // Help links; the build settings when not set.
    std::optional<QString> feedbackUrl;
    std::optional<QString> feedbackBoardToken;
    std::optional<QString> supportEmail;
};

// The one registry of stores and state containers under the application root. Each object is
// made on first lookup, once, from the dependencies it needs; the containers are closed when the
// registry goes (with the root's engine). QML reads it as the singleton `Providers`.
class Providers : public QObject, private QAccessible::ActivationObserver {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QObject *placesBloc READ placesBlocObject CONSTANT)
    Q_PROPERTY(QObject *settingsBloc READ settingsBlocObject CONSTANT)
    Q_PROPERTY(QObject *appBloc READ appBlocObject CONSTANT)
    Q_PROPERTY(QObject *themeBloc READ themeBlocObject CONSTANT)
    Q_PROPERTY(QObject *authBloc READ authBlocObject CONSTANT)
    Q_PROPERTY(QObject *backendBloc READ backendBlocObject CONSTANT)
    Q_PROPERTY(QObject *userBloc READ userBlocObject CONSTANT)
    Q_PROPERTY(QObject *searchUsersBloc READ searchUsersBlocObject CONSTANT)
    // "en" or "ru": the UI language. Setting it (tests) swaps the message catalogues.
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
    // "1.4.0+12": the version and the build number; the screen words it in the UI language.
    Q_PROPERTY(QString version READ version CONSTANT)
    // The help links, empty when the build has no address for them.
    Q_PROPERTY(QString feedbackBoardUrl READ feedbackBoardUrl CONSTANT)
    Q_PROPERTY(QString supportMailUrl READ supportMailUrl CONSTANT)
    // Whether the rows that only make sense on a desktop system are shown.
    Q_PROPERTY(bool isDesktop READ isDesktop CONSTANT)
    // Whether a usable backend is set: without one the app starts on the places tab.
    Q_PROPERTY(bool backendConfigured READ backendConfigured CONSTANT)
    // The environment file the app reads (or would read first); the user sets the server in the
    // app instead (`backendBloc`).
    Q_PROPERTY(QString settingsFilePath READ settingsFilePath CONSTANT)
    // Whether an assistive technology (a screen reader) is reading the UI.
    Q_PROPERTY(bool accessibilityActive READ accessibilityActive NOTIFY accessibilityActiveChanged)

public:
    // Not default-constructible on purpose: QML then makes it through `create`.
    explicit Providers(ProvidersOptions options, QObject *parent = nullptr);
    ~Providers() override;

    // The engine's instance; made with the options set by `setOptionsForNextInstance`, if any.
    static Providers *create(QQmlEngine *qmlEngine, QJSEngine *jsEngine);
    // Tests: the options of the registry that `engine` makes (before it makes one).
    static void setOptionsForEngine(QQmlEngine *engine, ProvidersOptions options);
    // The registry of an engine (made now when QML has not asked for it yet).
    static Providers *of(QQmlEngine *engine);

    // Stores.
    std::shared_ptr<PlaceStorageRepository> placeStorageRepository();
    std::shared_ptr<SettingsStorageRepository> settingsStorageRepository();
    PocketBaseRepository &pocketBaseRepository();
    AuthRepository &authRepository();
    UserRepository &userRepository();
    // The app's place client: Google when GOOGLE_MAP_API_KEY is set and not empty, the offline
    // city database otherwise; made with the UI language.
    std::shared_ptr<LocationsRepository> locationsRepository();

    // State containers.
    PlacesBloc *placesBloc();
    SettingsBloc *settingsBloc();
    AppBloc *appBloc();
    ThemeBloc *themeBloc();
    AuthBloc *authBloc();
    BackendBloc *backendBloc();
    UserBloc *userBloc();
    SearchUsersBloc *searchUsersBloc();

    QObject *placesBlocObject();
    QObject *settingsBlocObject();
    QObject *appBlocObject();
    QObject *themeBlocObject();
    QObject *authBlocObject();
    QObject *backendBlocObject();
    QObject *userBlocObject();
    QObject *searchUsersBlocObject();

    QString language() const { return m_language; }
    void setLanguage(const QString &language);
    // "ru" when Russian comes first among the preferred languages that the app speaks, else
    // "en" (the country is ignored; English is the fallback).
    static QString resolveLanguage(const QStringList &preferred);

    QString version() const;
    QString feedbackBoardUrl() const;
    QString supportMailUrl() const;
    bool isDesktop() const;
    bool backendConfigured();
    QString settingsFilePath() const;
    bool accessibilityActive() const;

    // The main screen's start-up duty: gives the places state its place client, then loads,
    // and starts the watch for clock changes of the own place.
    Q_INVOKABLE void startPlaces();
    // Closes every container made so far (the root going away); later lookups make no new ones.
    Q_INVOKABLE void closeAll();
    bool isClosed() const { return m_closed; }

Q_SIGNALS:
    void languageChanged();
    void accessibilityActiveChanged();

private:
    void accessibilityActiveChanged(bool active) override;
    void installTranslations();
    void removeTranslations();

    ProvidersOptions m_options;
    QPointer<QQmlEngine> m_engine;
    QString m_language;
    std::vector<std::unique_ptr<QTranslator>> m_translators;
    bool m_closed = false;
    // The last state the accessibility bridge reported, if it reported one.
    std::optional<bool> m_accessibilityActive;

    // Stores first: the containers refer to them and go before them.
    std::shared_ptr<PlaceStorageRepository> m_placeStorage;
    std::shared_ptr<SettingsStorageRepository> m_settingsStorage;
    std::unique_ptr<PocketBaseRepository> m_pocketBase;
    std::unique_ptr<AuthRepository> m_authRepository;
    std::unique_ptr<UserRepository> m_userRepository;
    std::shared_ptr<LocationsRepository> m_locations;

    std::unique_ptr<PlacesBloc> m_placesBloc;
    std::unique_ptr<SettingsBloc> m_settingsBloc;
    std::unique_ptr<AppBloc> m_appBloc;
    std::unique_ptr<ThemeBloc> m_themeBloc;
    std::unique_ptr<AuthBloc> m_authBloc;
    std::unique_ptr<BackendBloc> m_backendBloc;
    UnsentStatusSettingsRepository m_unsentStatus;
    std::unique_ptr<UserBloc> m_userBloc;
    std::unique_ptr<SearchUsersBloc> m_searchUsersBloc;

    // Asked at the own zone's midnight, when the wall clock is set or the system's zone changes,
    // and whenever the own place or the setting changes: the app clock stops ticking while the
    // popover is hidden, the notice must not; nothing else wakes it.
    void _checkClockChange();
    std::unique_ptr<ClockChangeNotice> m_clockChangeNotice;
    std::unique_ptr<WallClock> m_noticeClock;
};

} // namespace hourlune
