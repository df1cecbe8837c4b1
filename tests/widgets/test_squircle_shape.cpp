// The squircle item on a real window (software scene graph): its pixels, and one texture per
// look shared by every shape of the window, released with the last shape showing it.
#include "decorations/squircle_shape.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <memory>
#include <vector>

using namespace hourlune;

class TestSquircleShape : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void oneTexturePerLook() {
        QQuickWindow window;
        window.resize(360, 640);
        window.setColor(Qt::white);
        std::vector<std::unique_ptr<SquircleShape>> cards;
        for (int i = 0; i < 12; ++i) {
            auto card = std::make_unique<SquircleShape>(window.contentItem());
            card->setSize(QSizeF(340, 48));
            card->setPosition(QPointF(10, 4 + i * 52));
            card->setRadius(16);
            card->setColor(i == 5 ? QColor(Qt::red) : QColor(Qt::blue));
            cards.push_back(std::move(card));
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.grabWindow();
        QCOMPARE(SquircleShape::sharedTextureCount(), 2);
        for (int i = 0; i < 12; ++i) {
            const int top = 4 + i * 52;
            QCOMPARE(shown.pixelColor(180, top + 24), i == 5 ? QColor(Qt::red) : QColor(Qt::blue));
            // The corner is cut: the page shows through.
            QCOMPARE(shown.pixelColor(10, top), QColor(Qt::white));
            QCOMPARE(shown.pixelColor(20, top + 2), i == 5 ? QColor(Qt::red) : QColor(Qt::blue));
        }

        // A look change moves the shape to the other texture; the one nobody shows goes.
        cards[5]->setColor(Qt::blue);
        QCOMPARE(window.grabWindow().pixelColor(180, 4 + 5 * 52 + 24), QColor(Qt::blue));
        QCOMPARE(SquircleShape::sharedTextureCount(), 1);
        // A size of its own is a look of its own.
        cards[0]->setWidth(200);
        const QImage narrower = window.grabWindow();
        QCOMPARE(narrower.pixelColor(180, 28), QColor(Qt::blue));
        QCOMPARE(narrower.pixelColor(300, 28), QColor(Qt::white));
        QCOMPARE(SquircleShape::sharedTextureCount(), 2);

        cards.clear();
        QCOMPARE(window.grabWindow().pixelColor(180, 28), QColor(Qt::white));
        QCOMPARE(SquircleShape::sharedTextureCount(), 0);
    }
};

QTEST_MAIN(TestSquircleShape)
#include "test_squircle_shape.moc"
