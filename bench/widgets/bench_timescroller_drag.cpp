// Drags the time dial across its width in small pointer moves, lets the spring settle, and prints
// how many times the disc with its 72 ticks was painted, against the frames drawn and the
// reports made. The disc is painted once; turning only rotates the recorded picture.
//
// Runs on the platform in QT_QPA_PLATFORM (offscreen when unset).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

int main(int argc, char *argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import Hourlune
        Window {
            id: win
            width: 360; height: 100; visible: true
            property int reports: 0
            property alias dial: dial
            Timescroller { id: dial; width: 360; onChange: v => { win.reports += 1; dial.value = v } }
        }
    )",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    auto *window = qobject_cast<QQuickWindow *>(root.get());
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    if (!QTest::qWaitForWindowExposed(window))
        return 1;
    int frames = 0;
    QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    auto *dial = root->property("dial").value<QQuickItem *>();
    auto *disc = dial->property("disc").value<QQuickItem *>();
    auto *controller = dial->property("controller").value<QObject *>();
    QTest::qWait(200);
    const int paintsBefore = disc->property("paintCount").toInt();
    frames = 0;

    QElapsedTimer clock;
    clock.start();
    const int moves = 3 * 36; // three sweeps across the width, 10 px a move
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(0, 50));
    for (int i = 1; i <= moves; ++i) {
        const int sweep = (i / 36) % 2;
        const int x = sweep == 0 ? (i % 36) * 10 : 360 - (i % 36) * 10;
        QTest::mouseMove(window, QPoint(std::min(x, 359), 50));
        QTest::qWait(8);
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(0, 50));
    while (controller->property("animating").toBool() && clock.elapsed() < 10000)
        QTest::qWait(10);
    const qint64 ms = clock.elapsed();

    std::printf("timescroller drag: %d pointer moves, %d reports, %d frames in %lld ms\n", moves,
                root->property("reports").toInt(), frames, static_cast<long long>(ms));
    std::printf("disc and ticks painted: %d before the drag, %d during drag and settle\n",
                paintsBefore, disc->property("paintCount").toInt() - paintsBefore);
    return 0;
}
