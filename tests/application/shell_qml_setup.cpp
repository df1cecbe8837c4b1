// Runs the shell's Qt Quick tests over the real stores on private preferences: every test file
// gets its own engine, its own Providers and empty settings. `shell` (a context property) lets a
// test read the stored settings, fake the system appearance and look inside the registry.
#include "application/providers/providers.h"
#include "features/diagnostics/log.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"
#include "features/settings/data/repository/settings_storage_repository_impl.h"
#include "haptics/haptics.h"

#include <QAccessible>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <functional>

// A statically linked QML plugin needs a reference from code; without one the linker may drop it
// and the import of the module would fail.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

namespace {

class ShellProbe : public QObject {
    Q_OBJECT
public:
    explicit ShellProbe(QString settingsFile, QQmlEngine *engine, QObject *parent = nullptr)
        : QObject(parent)
        , m_settingsFile(std::move(settingsFile))
        , m_engine(engine) {}

    // The settings entry as stored ("" when nothing was written yet).
    Q_INVOKABLE QString storedSettings() const {
        // A new QSettings is opened on each call. Objects on the same file in one process share
        // their data, so a value the app has set is visible here even before it reaches the disk.
        QSettings settings(m_settingsFile, QSettings::IniFormat);
        return settings.value(QStringLiteral("settings_storage")).toString();
    }

    // Dark or light system appearance (through the palette: the tests have no desktop portal).
    Q_INVOKABLE void setSystemDark(bool dark) {
        // The window and its text get opposite lightness, 30 against 230 for dark and 240 against
        // 20 for light, so a reader comparing the two roles gets a clear answer.
        QPalette palette;
        if (dark) {
            palette.setColor(QPalette::Window, QColor(30, 30, 30));
            palette.setColor(QPalette::WindowText, QColor(230, 230, 230));
        } else {
            palette.setColor(QPalette::Window, QColor(240, 240, 240));
            palette.setColor(QPalette::WindowText, QColor(20, 20, 20));
        }
        QGuiApplication::setPalette(palette);
    }

    Q_INVOKABLE bool placesHaveClient() const {
        // Each step may be null, so the checks run from the outside in; a missing Providers or
        // places state counts as having no client.
        auto *providers = hourlune::Providers::of(m_engine);
        return providers && providers->placesBloc() &&
               providers->placesBloc()->locationsRepository() != nullptr;
    }

    Q_INVOKABLE int placeLoads() const { return m_placeLoads; }

    // As on a platform with haptic hardware (true) or the real one of this machine (false).
    Q_INVOKABLE void setHapticsAvailable(bool available) {
        struct Silent final : hourlune::HapticsBackend {
            void play(hourlune::HapticKind) override {}
        };
        hourlune::Haptics::setBackend(available ? std::make_shared<Silent>() : nullptr);
    }

    // As when a screen reader starts or stops reading the UI.
    Q_INVOKABLE void setAccessibilityActive(bool active) { QAccessible::setActive(active); }
    // Left without Q_INVOKABLE so that QML can read the count but not change it.
    void countPlaceLoad() { ++m_placeLoads; }

    // The names a screen reader finds under the window of `item`, walking the accessibility
    // tree as an assistive client does.
    Q_INVOKABLE QStringList accessibleNames(QQuickItem *item) const {
        QStringList names;
        if (!item || !item->window())
            return names;
        const std::function<void(QAccessibleInterface *, int)> walk =
            [&](QAccessibleInterface *node, int depth) {
                if (!node || !node->isValid() || depth > 64)
                    return;
                const QString name = node->text(QAccessible::Name);
                if (!name.isEmpty())
                    names << name;
                for (int i = 0; i < node->childCount(); ++i)
                    walk(node->child(i), depth + 1);
            };
        walk(QAccessible::queryAccessibleInterface(item->window()), 0);
        return names;
    }

    Q_INVOKABLE QStringList logMessages() const {
        QStringList messages;
        for (const hourlune::LogEntry &entry : hourlune::Log::instance().entries())
            messages << entry.message;
        return messages;
    }
    Q_INVOKABLE void clearLog() { hourlune::Log::instance().clear(); }
    Q_INVOKABLE void addLogLine(const QString &text, const QString &details) {
        // The entry is filled by hand because the test supplies the details too; the level is
        // fixed at Warning.
        hourlune::LogEntry entry;
        entry.time = QDateTime::currentDateTime();
        entry.level = hourlune::LogLevel::Warning;
        entry.message = text;
        entry.details = details;
        hourlune::Log::instance().add(std::move(entry));
    }

private:
    QString m_settingsFile;
    QQmlEngine *m_engine;
    int m_placeLoads = 0;
};

// The app's store, counting the loads that reach it.
class CountingPlaceStorage : public hourlune::PlaceStorageRepository {
public:
    CountingPlaceStorage(std::unique_ptr<QSettings> settings, ShellProbe *probe)
        : m_store(std::move(settings))
        , m_probe(probe) {}
    QCoro::Task<QList<hourlune::PlaceEntity>> getPlaces() override {
        // The probe dies with its engine while the store may still be held elsewhere, so the
        // guarded pointer is tested first.
        if (m_probe)
            m_probe->countPlaceLoad();
        // The inner task is returned as it is, without a co_await. The count above therefore goes
        // up at the call itself, even if the caller has not awaited the result yet.
        return m_store.getPlaces();
    }
    QCoro::Task<> savePlaces(QList<hourlune::PlaceEntity> places) override {
        return m_store.savePlaces(std::move(places));
    }
    QCoro::Task<std::optional<hourlune::PlaceEntity>> getCurrentUserPlace() override {
        return m_store.getCurrentUserPlace();
    }
    QCoro::Task<> saveCurrentUserPlace(hourlune::PlaceEntity place) override {
        return m_store.saveCurrentUserPlace(std::move(place));
    }

private:
    hourlune::PlaceLocalStorageRepository m_store;
    QPointer<ShellProbe> m_probe;
};

} // namespace

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) {
        auto dir = std::make_shared<QTemporaryDir>();
        const QString file = dir->filePath(QStringLiteral("preferences.ini"));
        auto *probe = new ShellProbe(file, engine, engine);
        engine->rootContext()->setContextProperty(QStringLiteral("shell"), probe);
        probe->setSystemDark(false);

        hourlune::ProvidersOptions options;
        options.uiLanguages = {QStringLiteral("en-US")};
        options.placeStorage = [file, probe, dir] {
            return std::make_shared<CountingPlaceStorage>(
                std::make_unique<QSettings>(file, QSettings::IniFormat), probe);
        };
        options.settingsStorage = [file, dir] {
            return std::make_shared<hourlune::SettingsStorageRepositoryImpl>(
                std::make_shared<QSettings>(file, QSettings::IniFormat));
        };
        options.locations = [](const QString &) {
            return std::make_shared<hourlune::GeonamesLocationsRepository>();
        };
        // No device location in tests: the position is simply unknown.
        options.placesBloc = [](std::shared_ptr<hourlune::PlaceStorageRepository> storage) {
            return std::make_unique<hourlune::PlacesBloc>(
                std::move(storage), []() -> QCoro::Task<hourlune::LocationReading> {
                    co_return hourlune::LocationReading{};
                });
        };
        // No desktop notices from UI tests: they hold on any date.
        options.clockChangeNotice = [] { return nullptr; };
        options.feedbackUrl = QStringLiteral("https://feedback.example.test/board");
        options.feedbackBoardToken = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        options.supportEmail = QStringLiteral("support@example.test");
        hourlune::Providers::setOptionsForEngine(engine, std::move(options));
        m_dirs.push_back(dir);
    }

private:
    // Keeps every directory until the run ends; a QTemporaryDir removes its folder when its last
    // owner goes.
    std::vector<std::shared_ptr<QTemporaryDir>> m_dirs;
};

QUICK_TEST_MAIN_WITH_SETUP(shell, Setup)
#include "shell_qml_setup.moc"
