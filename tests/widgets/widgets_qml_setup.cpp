#include "haptics/haptics.h"
#include "recording_haptics.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

// Haptics go to a recorder the tests read as `hapticsRecorder`.
class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine) {
        auto recorder = std::make_shared<test::RecordingHaptics>();
        hourlune::Haptics::setBackend(recorder);
        engine->rootContext()->setContextProperty(QStringLiteral("hapticsRecorder"),
                                                  recorder.get());
        m_recorders.push_back(recorder);
    }

private:
    std::vector<std::shared_ptr<test::RecordingHaptics>> m_recorders;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, Setup)
#include "widgets_qml_setup.moc"
