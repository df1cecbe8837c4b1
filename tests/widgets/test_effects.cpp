// The shared blur and mask effects draw what they promise with the shaders compiled at build time,
// and no QML of the app brings in a runtime shader compiler: Qt Shader Tools (glslang's tables,
// several MiB resident) or the Qt5Compat effects that load it. Runs on a private Xvfb server (xcb,
// OpenGL through Mesa): the offscreen platform runs no shaders.
#include "support/quick_items.h"
#include "support/xvfb.h"

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>
#include <cmath>
#include <memory>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

namespace {

using hourlune::test::findItem;

// The mapped files of this process whose path contains one of `needles`.
QStringList mappedLibraries(const QStringList &needles) {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("/proc/self/maps unreadable")};
    QStringList found;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const qsizetype slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QString::fromUtf8(line.mid(slash));
        for (const QString &needle : needles)
            if (path.contains(needle, Qt::CaseInsensitive) && !found.contains(path))
                found << path;
    }
    return found;
}

const QStringList shaderCompilers{QStringLiteral("ShaderTools"), QStringLiteral("Qt5Compat"),
                                  QStringLiteral("graphicaleffects")};

// The standard normal distribution function.
double phi(double x) {
    return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// Square `size` with its top-left quarter white over black, blurred with each sigma, side by
// side; a red strip masked by a mask that is opaque, half transparent and clear in thirds.
const char *const scene = R"(
import QtQuick
import Hourlune

Window {
    width: 980
    height: 300
    visible: true
    color: "black"

    Row {
        spacing: 20
        Repeater {
            model: [0, 1.5, 4, 10]
            Item {
                objectName: "blur" + index
                width: 200
                height: 200
                Rectangle {
                    width: 100
                    height: 100
                    color: "white"
                }
                layer.enabled: true
                layer.smooth: true
                layer.effect: BlurEffect {
                    sigma: modelData
                }
            }
        }
    }
    Item {
        objectName: "masked"
        y: 220
        width: 120
        height: 60
        Rectangle {
            anchors.fill: parent
            color: "red"
        }
        layer.enabled: true
        layer.smooth: true
        layer.effect: MaskEffect {
            maskSource: maskTexture
        }
    }
    Item {
        id: mask
        y: 220
        width: 120
        height: 60
        visible: false
        Rectangle { width: 40; height: 60; color: "black" }
        Rectangle { x: 40; width: 40; height: 60; color: Qt.rgba(0, 0, 0, 0.5) }
    }
    ShaderEffectSource {
        id: maskTexture
        sourceItem: mask
        hideSource: true
        visible: false
    }
}
)";

} // namespace

class TestEffects : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QVERIFY2(QFile::exists(QStringLiteral(":/Hourlune/shaders/blur.frag.qsb")) &&
                     QFile::exists(QStringLiteral(":/Hourlune/shaders/mask.frag.qsb")),
                 "the effects' shaders are not in the resources");
    }

    // Compiling a file resolves its imports and loads their plugins, as the app does on start.
    void everyFileLoadsWithoutShaderCompiler() {
        int files = 0;
        QDirIterator it(QStringLiteral(":/Hourlune"), {QStringLiteral("*.qml")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QQmlComponent component(&m_engine, QUrl(QStringLiteral("qrc") + path));
            QVERIFY2(!component.isError(), qPrintable(component.errorString()));
            ++files;
        }
        QVERIFY2(files > 20, "the module's QML files were not found");
        const QStringList mapped = mappedLibraries(shaderCompilers);
        QVERIFY2(mapped.isEmpty(), qPrintable(mapped.join(QLatin1Char(' '))));
    }

    void effectsDraw() {
        QQmlComponent component(&m_engine);
        component.setData(scene, QUrl(QStringLiteral("qrc:/test_effects_scene.qml")));
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *window = qobject_cast<QQuickWindow *>(root.get());
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY2(window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software,
                 "no shaders run on the software renderer");
        QTest::qWait(200);
        const QImage image = window->grabWindow();
        const qreal dpr = image.devicePixelRatio();
        const auto grey = [&](QQuickItem *item, qreal x, qreal y) {
            const QPointF p = item->mapToScene(QPointF(x, y));
            return image.pixelColor(int(p.x() * dpr), int(p.y() * dpr)).red();
        };

        // Across the quarter's right edge (far from its lower one) and down its lower edge:
        // the profile of a Gaussian of that sigma, on both axes.
        const double sigmas[] = {0, 1.5, 4, 10};
        for (int i = 0; i < 4; ++i) {
            auto *item = findItem(window->contentItem(), QStringLiteral("blur%1").arg(i));
            QVERIFY(item);
            const double sigma = sigmas[i];
            for (int d = -35; d <= 35; ++d) {
                const double centre = 100 + d + 0.5;
                const double expected =
                    255 * (sigma == 0 ? (centre < 100 ? 1.0 : 0.0) : phi((100 - centre) / sigma));
                const int across = grey(item, centre, 20);
                const int down = grey(item, 20, centre);
                QVERIFY2(std::abs(across - expected) <= 5 && std::abs(down - expected) <= 5,
                         qPrintable(QStringLiteral("sigma %1 at %2: %3 across, %4 down, %5 wanted")
                                        .arg(sigma)
                                        .arg(d)
                                        .arg(across)
                                        .arg(down)
                                        .arg(expected)));
            }
        }

        // The mask's alpha multiplies the source: full, half, none.
        auto *masked = findItem(window->contentItem(), QStringLiteral("masked"));
        QVERIFY(masked);
        const int thirds[] = {grey(masked, 20, 30), grey(masked, 60, 30), grey(masked, 100, 30)};
        QVERIFY2(
            thirds[0] >= 250 && std::abs(thirds[1] - 128) <= 4 && thirds[2] <= 5,
            qPrintable(QStringLiteral("%1 %2 %3").arg(thirds[0]).arg(thirds[1]).arg(thirds[2])));

        // Drawing them compiled nothing either.
        const QStringList mapped = mappedLibraries(shaderCompilers);
        QVERIFY2(mapped.isEmpty(), qPrintable(mapped.join(QLatin1Char(' '))));
    }

private:
    QQmlEngine m_engine;
};

int main(int argc, char *argv[]) {
    return hourlune::test::runUnderXvfb<TestEffects>(argc, argv, "1280x1024x24");
}

#include "test_effects.moc"
