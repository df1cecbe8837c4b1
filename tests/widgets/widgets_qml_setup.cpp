#include "haptics/haptics.h"
#include "recording_haptics.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>
#include <QWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

// Types text as a keyboard would: one key press and release per character, with the character
// as the event's text, into the window that has the focus. Quick Test's keyClick only carries
// Latin-1 characters.
class Typist : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE bool type(const QString &text) {
        QWindow *window = QGuiApplication::focusWindow();
        if (!window) {
            const auto windows = QGuiApplication::topLevelWindows();
            window = windows.isEmpty() ? nullptr : windows.first();
        }
        if (!window)
            return false;
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, window, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        return true;
    }
};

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
        engine->rootContext()->setContextProperty(QStringLiteral("typist"), new Typist(engine));
    }

private:
    std::vector<std::shared_ptr<test::RecordingHaptics>> m_recorders;
};

QUICK_TEST_MAIN_WITH_SETUP(widgets, Setup)
#include "widgets_qml_setup.moc"
