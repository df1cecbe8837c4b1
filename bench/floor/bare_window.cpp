// A bare Qt Quick window the size of the popover with a clock's line of text, on the stack the app
// stands on (a widgets application, as a tray icon needs, and the Material style of Qt Quick
// Controls): what any such program costs before it does anything of its own.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Controls
Window {
    width: 360
    height: 640
    visible: true
    color: "#F4EBDF"
    Label {
        anchors.centerIn: parent
        font.pixelSize: 30
        text: Qt.formatTime(new Date(), "hh:mm")
    }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    return app.exec();
}
