#include <QApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.resize(360, 640);
    view.setSource(QUrl(QStringLiteral("qrc:/Hourlune/Main.qml")));
    view.show();
    return app.exec();
}
