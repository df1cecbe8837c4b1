/*
 * Runs the Qt Quick tests of user_ui and gives each new QML engine a haptics recorder of its own,
 * so that its list of events starts empty.
 */
#include "haptics/haptics.h"
#include "recording_haptics.h"
#include "shared/domain/entities/timezone.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

// Haptics go to a recorder the tests read as `hapticsRecorder`; the device is in UTC.
class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void applicationAvailable() { hourlune::setLocalTimeZone(QTimeZone::utc()); }
    void qmlEngineAvailable(QQmlEngine *engine) {
        auto recorder = std::make_shared<test::RecordingHaptics>();
        hourlune::Haptics::setBackend(recorder);
        engine->rootContext()->setContextProperty(QStringLiteral("hapticsRecorder"),
                                                  recorder.get());
        // A context property does not own its object, so this list keeps the recorder alive for as
        // long as Setup lives.
        m_recorders.push_back(recorder);
    }

private:
    std::vector<std::shared_ptr<test::RecordingHaptics>> m_recorders;
};

QUICK_TEST_MAIN_WITH_SETUP(user_ui, Setup)
#include "user_ui_qml_setup.moc"
