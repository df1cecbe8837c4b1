// The renderer choice: a GPU is a DRM device this user may open, unless software GL is asked for.
#include "host/graphics.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

class TestGraphics : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsAGpu_data() {
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<bool>("softwareAsked");
        QTest::addColumn<bool>("expected");
        QTest::newRow("no devices") << QStringList{} << false << false;
        // Either a render node or a card node is enough by itself.
        QTest::newRow("render node") << QStringList{"renderD128"} << false << true;
        QTest::newRow("card only") << QStringList{"card0"} << false << true;
        // A control node does not count as a GPU, even though it can be opened.
        QTest::newRow("only a control node") << QStringList{"controlD64"} << false << false;
        // The environment variable wins over a usable device.
        QTest::newRow("software GL asked for") << QStringList{"renderD128"} << true << false;
    }
    void findsAGpu() {
        QFETCH(QStringList, devices);
        QFETCH(bool, softwareAsked);
        QFETCH(bool, expected);
        QTemporaryDir dri;
        for (const QString &device : devices) {
            // Plain empty files serve as devices, so the check must rest on the name and on being
            // able to open the file.
            QFile file(dri.filePath(device));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (softwareAsked)
            qputenv("LIBGL_ALWAYS_SOFTWARE", "1");
        const bool found = hourlune::hasGpu(dri.path());
        // Unset before comparing, because a failed QCOMPARE returns at once and would leave the
        // variable set for later rows.
        qunsetenv("LIBGL_ALWAYS_SOFTWARE");
        QCOMPARE(found, expected);
        // A directory that does not exist means no GPU, not an error.
        QVERIFY(!hourlune::hasGpu(dri.filePath(QStringLiteral("missing"))));
    }
};

QTEST_GUILESS_MAIN(TestGraphics)
#include "test_graphics.moc"
