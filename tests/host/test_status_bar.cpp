#include "features/updater/appcast.h"
#include "host/popover.h"
#include "host/status_bar.h"

#include <QQmlEngine>
#include <QtTest>

using namespace hourlune;

class TestStatusBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The popover hangs under the icon, centred on it, and never leaves the free area.
    void placesThePopover_data() {
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 24, 1280, 776); // a panel of 24 px on top
        QTest::newRow("centred under the icon")
            << QRect(600, 1, 22, 22) << screen << QRect(430, 24, 360, 640);
        QTest::newRow("right edge clamps")
            << QRect(1257, 1, 22, 22) << screen << QRect(920, 24, 360, 640);
        QTest::newRow("left edge clamps")
            << QRect(2, 1, 22, 22) << screen << QRect(0, 24, 360, 640);
        QTest::newRow("bottom panel opens upwards")
            << QRect(1257, 777, 22, 22) << QRect(0, 0, 1280, 776) << QRect(920, 136, 360, 640);
        QTest::newRow("screen smaller than the popover")
            << QRect(100, 1, 22, 22) << QRect(0, 24, 300, 500) << QRect(0, 24, 360, 640);
    }
    void placesThePopover() {
        QFETCH(QRect, icon);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        QCOMPARE(Popover::placement(icon, available), expected);
    }

    void menuAndUpdateOffer() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        auto texts = [&] {
            QStringList result;
            for (QAction *action : statusBar.statusBarMenu().actions())
                result << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return result;
        };
        QCOMPARE(texts(), (QStringList{"Hourlune", "-", "Exit"}));
        QVERIFY(!statusBar.statusBarMenu().actions()[0]->isEnabled());
        QVERIFY(statusBar.statusBarMenu().actions()[2]->isEnabled());

        AppcastItem item;
        item.version = item.displayVersion = QStringLiteral("1.10.0");
        item.releaseNotesLink =
            QUrl(QStringLiteral("https://updates.example.com/notes/1.10.0.html"));
        statusBar.offerUpdate(item);
        statusBar.offerUpdate(item); // a later check does not add a second entry
        QCOMPARE(texts(), (QStringList{"Hourlune", "Hourlune 1.10.0 is available…", "-", "Exit"}));
        QVERIFY(statusBar.statusBarMenu().actions()[1]->isEnabled());
    }
};

QTEST_MAIN(TestStatusBar)
#include "test_status_bar.moc"
