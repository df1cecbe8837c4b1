// Renders the widget gallery in every theme variant to PNG files for a person to look at. It
// runs on a private Xvfb server (xcb platform, OpenGL through Mesa): the offscreen platform would
// draw no clip masks and no blur.
#include "support/quick_items.h"
#include "support/xvfb.h"

#include <QDir>
#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

namespace {

using hourlune::test::findItem;
using hourlune::test::pixelAt;

bool similar(const QColor &a, const QColor &b, int tolerance = 8) {
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance &&
           qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestGalleryRender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_out = qEnvironmentVariable("HOURLUNE_GALLERY_OUT", QDir::currentPath() + "/gallery");
        QVERIFY(QDir().mkpath(m_out));
        m_view.setResizeMode(QQuickView::SizeViewToRootObject);
        m_view.setSource(QUrl(QStringLiteral("qrc:/Hourlune/Gallery.qml")));
        QVERIFY2(m_view.status() == QQuickView::Ready,
                 qPrintable(m_view.errors().value(0).toString()));
        m_root = m_view.rootObject();
        m_root->setProperty("autoRoll", false);
        m_root->setProperty("variantIndex", 0);
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));
    }

    void everyVariant() {
        const QVariantList variants = m_root->property("variants").toList();
        QCOMPARE(variants.size(), 12);
        for (int i = 0; i < variants.size(); ++i) {
            auto *theme = variants[i].value<QObject *>();
            const QString name = theme->property("name").toString();
            m_root->setProperty("variantIndex", i);
            QTest::qWait(400); // the skeleton fades in, layout settles
            const QImage image = m_view.grabWindow();
            QVERIFY(!image.isNull());
            const QString file = QStringLiteral("%1/%2-%3.png")
                                     .arg(m_out)
                                     .arg(i, 2, 10, QLatin1Char('0'))
                                     .arg(name.toLower().replace(' ', '-'));
            QVERIFY(image.save(file));

            // The page shows the variant's background and the squircle clip takes the corner
            // off the clipped gradient while its middle shows.
            const QColor background = theme->property("background").value<QColor>();
            auto *clip = findItem(m_view.rootObject(), QStringLiteral("clipDemo"));
            QVERIFY(clip);
            const QPointF corner = clip->mapToScene(QPointF(1, 1));
            const QPointF middle = clip->mapToScene(QPointF(clip->width() / 2, clip->height() / 2));
            QVERIFY2(similar(pixelAt(image, corner), background),
                     qPrintable(name + " corner " + pixelAt(image, corner).name()));
            QVERIFY2(!similar(pixelAt(image, middle), background),
                     qPrintable(name + " middle " + pixelAt(image, middle).name()));
        }
    }

    void rollingDigits() {
        // A frame in the middle of a roll: the digits are blurred, scaled and shifted.
        m_root->setProperty("variantIndex", 1);
        QTest::qWait(300);
        m_root->setProperty("minuteOfDay", m_root->property("minuteOfDay").toInt() + 1);
        QTest::qWait(60);
        const QImage image = m_view.grabWindow();
        QVERIFY(image.save(m_out + QStringLiteral("/roll-mid.png")));
    }

private:
    QString m_out;
    QQuickView m_view;
    QObject *m_root = nullptr;
};

int main(int argc, char *argv[]) {
    return hourlune::test::runUnderXvfb<TestGalleryRender>(argc, argv, "1280x1400x24");
}

#include "test_gallery_render.moc"
