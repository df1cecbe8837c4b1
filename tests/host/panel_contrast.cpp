// Reads a tray icon off a real panel's pixels: the screen of $DISPLAY (X11) or a picture taken
// by another tool (grim on Wayland).
//   panel_contrast <screen | picture.png> <x> <y> <w> <h> [save.png]
//   panel_contrast window <x> <y>   (a plain window of another program, to take the focus)
// The rect is the icon's cell on the panel; the cell's border gives the panel's colour. Prints
// the reading, saves the pictures (the icon's surroundings at 4x, the screen) when asked, exits 0
// when the icon reads at 3:1 all round, 1 when not, 2 on bad use.
#include "icon_contrast.h"

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>
#include <QScreen>
#include <cstdio>

int main(int argc, char *argv[]) {
    if (argc < 4 || (argc < 6 && QByteArrayView(argv[1]) != "window")) {
        std::fputs("usage: panel_contrast <screen | picture.png> <x> <y> <w> <h> [save.png]\n"
                   "       panel_contrast window <x> <y>\n",
                   stderr);
        return 2;
    }
    if (QByteArrayView(argv[1]) == "window") {
        QGuiApplication app(argc, argv);
        QRasterWindow window;
        window.setTitle(QStringLiteral("other"));
        window.setGeometry(QString::fromLatin1(argv[2]).toInt(),
                           QString::fromLatin1(argv[3]).toInt(), 200, 150);
        window.show();
        return app.exec();
    }
    const bool fromScreen = QByteArrayView(argv[1]) == "screen";
    if (fromScreen)
        qputenv("QT_QPA_PLATFORM", "xcb");
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QImage image;
    if (fromScreen) {
        QScreen *screen = QGuiApplication::primaryScreen();
        // Physical pixels of the whole X screen.
        image = screen->grabWindow(0).toImage();
        image.setDevicePixelRatio(1);
    } else {
        image.load(QString::fromLocal8Bit(argv[1]));
    }
    if (image.isNull()) {
        std::fputs("no picture\n", stderr);
        return 2;
    }
    image = image.convertToFormat(QImage::Format_RGB32);
    const QRect cell(QString::fromLatin1(argv[2]).toInt(), QString::fromLatin1(argv[3]).toInt(),
                     QString::fromLatin1(argv[4]).toInt(), QString::fromLatin1(argv[5]).toInt());
    const QColor panel = icon_contrast::panelAround(image, cell.adjusted(-2, -2, 2, 2));
    const icon_contrast::Reading reading = icon_contrast::read(image, cell, panel);
    std::printf("panel %s, icon cell %dx%d at %d,%d: %s\n", qPrintable(panel.name()), cell.width(),
                cell.height(), cell.x(), cell.y(), qPrintable(reading.describe()));
    if (argc > 6) {
        // The panel around the icon at 4x, the cell framed; the whole screen beside it.
        const QString out = QString::fromLocal8Bit(argv[6]);
        QImage crop = image.copy(cell.adjusted(-110, -40, 110, 40).intersected(image.rect()));
        crop = crop.scaled(crop.size() * 4);
        QPainter painter(&crop);
        painter.setPen(QPen(QColor(255, 0, 255), 2));
        const QPoint origin = cell.adjusted(-110, -40, 110, 40).intersected(image.rect()).topLeft();
        painter.drawRect(
            QRect((cell.topLeft() - origin) * 4, cell.size() * 4).adjusted(-6, -6, 6, 6));
        painter.end();
        crop.save(out);
        QString whole = out;
        whole.replace(QStringLiteral(".png"), QStringLiteral("-screen.png"));
        image.save(whole);
    }
    return reading.readable() ? 0 : 1;
}
