#include "haptics/haptics.h"
#include "recording_haptics.h"
#include "search_fixture.h"
#include "shared/domain/entities/timezone.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;

// Haptics go to a recorder the tests read as `hapticsRecorder`; the device's zone is fixed;
// `searchFixture` gives the search screen a real places state over a scripted client.
class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) {
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        auto recorder = std::make_shared<test::RecordingHaptics>();
        Haptics::setBackend(recorder);
        engine->rootContext()->setContextProperty(QStringLiteral("hapticsRecorder"),
                                                  recorder.get());
        m_recorders.push_back(recorder);

        auto fixture = test::makeSearchFixture(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("searchFixture"), fixture.get());
        m_fixtures.push_back(fixture);
    }

private:
    std::vector<std::shared_ptr<test::RecordingHaptics>> m_recorders;
    std::vector<std::shared_ptr<test::SearchFixture>> m_fixtures;
};

QUICK_TEST_MAIN_WITH_SETUP(places, Setup)
#include "places_qml_setup.moc"
