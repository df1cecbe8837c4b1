#include "features/places/data/device/geolocation.h"
#include "features/places/data/device/qt_location_platform.h"
#include "features/places/data/repository/location_repository.h"
#include "haptics/haptics.h"
#include "nmea_replay.h"
#include "recording_haptics.h"
#include "search_fixture.h"
#include "shared/domain/entities/timezone.h"

#include <QAccessible>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>
#include <functional>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;

// Types text as key presses on the item's window, any script: Qt Quick Test's keyClick takes
// Latin-1 only. Each character is a press and a release carrying its text, as a keyboard
// layout delivers it.
class KeyTyper : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE void type(QQuickItem *item, const QString &text) {
        QQuickWindow *window = item ? item->window() : nullptr;
        if (!window)
            return;
        for (const QChar c : text) {
            const auto key = Qt::Key(c.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, window, key, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, window, key, QString(c), Qt::NoModifier);
            QTest::qWait(10);
        }
    }
};

// The accessibility tree as an assistive client walks it: the names under an item's window, and
// an item's press action as a screen reader runs it.
class AccessibilityProbe : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE QStringList names(QQuickItem *item) const {
        QStringList found;
        if (!item || !item->window())
            return found;
        const std::function<void(QAccessibleInterface *, int)> walk =
            [&](QAccessibleInterface *node, int depth) {
                if (!node || !node->isValid() || depth > 64)
                    return;
                if (const QString name = node->text(QAccessible::Name); !name.isEmpty())
                    found << name;
                for (int i = 0; i < node->childCount(); ++i)
                    walk(node->child(i), depth + 1);
            };
        walk(QAccessible::queryAccessibleInterface(item->window()), 0);
        return found;
    }
    Q_INVOKABLE bool press(QQuickItem *item) const {
        QAccessibleInterface *node = QAccessible::queryAccessibleInterface(item);
        if (!node || !node->actionInterface())
            return false;
        node->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        return true;
    }
};

// Haptics go to a recorder the tests read as `hapticsRecorder`; the device's zone is fixed;
// `searchFixture` gives the search screen a real places state over a scripted client.
class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) {
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        auto recorder = std::make_shared<::test::RecordingHaptics>();
        Haptics::setBackend(recorder);
        engine->rootContext()->setContextProperty(QStringLiteral("hapticsRecorder"),
                                                  recorder.get());
        m_recorders.push_back(recorder);

        auto fixture = ::test::makeSearchFixture(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("searchFixture"), fixture.get());
        m_fixtures.push_back(fixture);

        // A first run with no key: the offline database and a replayed receiver in London.
        auto platform = std::make_shared<QtLocationPlatform>(
            [] { return hourlune::test::nmeaReplay(hourlune::test::londonNmea()); },
            std::chrono::seconds(5));
        auto device =
            std::make_shared<PlacesBloc>(std::make_shared<::test::MemoryStorage>(),
                                         [platform] { return determinePosition(platform); });
        device->setLocationsRepository(makeLocationsRepository(QLocale(QLocale::English)));
        engine->rootContext()->setContextProperty(QStringLiteral("deviceBloc"), device.get());
        m_devices.push_back(device);

        engine->rootContext()->setContextProperty(QStringLiteral("keyTyper"), &m_typer);
        engine->rootContext()->setContextProperty(QStringLiteral("a11y"), &m_a11y);
    }

    void applicationAvailable() {
        // The positioning plugins stay hidden inside a test process otherwise.
        qunsetenv("QT_QTESTLIB_RUNNING");
    }

private:
    KeyTyper m_typer;
    AccessibilityProbe m_a11y;
    std::vector<std::shared_ptr<::test::RecordingHaptics>> m_recorders;
    std::vector<std::shared_ptr<::test::SearchFixture>> m_fixtures;
    std::vector<std::shared_ptr<PlacesBloc>> m_devices;
};

QUICK_TEST_MAIN_WITH_SETUP(places, Setup)
#include "places_qml_setup.moc"
