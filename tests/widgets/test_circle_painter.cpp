// The dial's disc on a real window (software scene graph): at any turn, what shows is the whole
// disc turned by that much, though only a sector of it is painted, and turning never repaints.
#include "widgets/timescroller/circle_painter.h"

#include <QGuiApplication>
#include <QPainter>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace hourlune;

namespace {

// The share of pixels of the shown box that differ by more than a rounding's worth.
double differing(const QImage &a, const QImage &b) {
    int off = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            if (qAbs(p.red() - q.red()) + qAbs(p.green() - q.green()) + qAbs(p.blue() - q.blue()) >
                90)
                ++off;
        }
    return double(off) / (a.width() * a.height());
}

} // namespace

class TestCirclePainter : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void anyTurnShowsTheWholeDiscTurned() {
        QQuickWindow window;
        window.resize(360, 100);
        window.setColor(Qt::white);
        CirclePainter disc(window.contentItem());
        disc.setX(180 - CirclePainter::kRadius);
        disc.setColor(QColor(40, 40, 120));
        disc.setTickColors({Qt::red, Qt::green, Qt::green, Qt::green, Qt::green, Qt::green});
        disc.setShownSize(QSizeF(360, 100));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.grabWindow();
        QCOMPARE(disc.paintCount(), 1);
        QCOMPARE(disc.period(), 30.0);
        // A sector, not the disc: well under half its pixels.
        const QRectF painted = disc.paintedRect();
        QVERIFY2(painted.width() * painted.height() < 0.4 * 800 * 800,
                 qPrintable(QStringLiteral("%1 x %2").arg(painted.width()).arg(painted.height())));

        for (double turn : {0.0, 2.5, 14.0, 15.0, 16.0, 29.9, 31.0, 95.0, -200.0, 1234.5}) {
            disc.setTurn(turn);
            const QImage shown = window.grabWindow().convertToFormat(QImage::Format_RGB32);
            QImage expected(360, 100, QImage::Format_RGB32);
            expected.fill(Qt::white);
            {
                QPainter p(&expected);
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.translate(180, CirclePainter::kRadius);
                p.rotate(turn);
                p.translate(-CirclePainter::kRadius, -CirclePainter::kRadius);
                disc.paintDisc(&p);
            }
            QVERIFY2(differing(shown, expected) < 0.01,
                     qPrintable(QStringLiteral("turn %1: %2 of the pixels differ")
                                    .arg(turn)
                                    .arg(differing(shown, expected))));
        }
        QCOMPARE(disc.paintCount(), 1);

        // A cycle of colours that does not divide the ticks: the whole disc, still right.
        disc.setTickColors({Qt::red, Qt::green, Qt::green, Qt::green, Qt::green});
        QCOMPARE(disc.period(), 360.0);
        QCOMPARE(disc.paintedRect(), QRectF(0, 0, 800, 800));
        disc.setTurn(47);
        window.grabWindow();
        QCOMPARE(disc.paintCount(), 2);
    }
};

QTEST_MAIN(TestCirclePainter)
#include "test_circle_painter.moc"
