#include "features/updater/appcast.h"
#include "host/popover.h"
#include "host/status_bar.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QtTest>

using namespace hourlune;

class TestStatusBar : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // As the host picks it where no GPU draws (it must be chosen before the first window).
    void initTestCase() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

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

    // Without an icon to hang under (a StatusNotifierItem host, a shortcut): the corner of the
    // free area on the panel's side, on the half of the screen where the pointer is.
    void placesThePopoverWithoutAnIcon_data() {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("pointer");
        QTest::addColumn<QRect>("expected");
        const QRect screen(0, 0, 1280, 800);
        QTest::newRow("top panel, pointer right")
            << screen << QRect(0, 24, 1280, 776) << QPoint(1250, 10) << QRect(920, 24, 360, 640);
        QTest::newRow("top panel, pointer left")
            << screen << QRect(0, 24, 1280, 776) << QPoint(30, 500) << QRect(0, 24, 360, 640);
        QTest::newRow("bottom panel")
            << screen << QRect(0, 0, 1280, 752) << QPoint(1200, 790) << QRect(920, 112, 360, 640);
        QTest::newRow("left dock, pointer low")
            << screen << QRect(64, 0, 1216, 800) << QPoint(20, 700) << QRect(64, 160, 360, 640);
        QTest::newRow("right dock, pointer high")
            << screen << QRect(0, 0, 1216, 800) << QPoint(1260, 5) << QRect(856, 0, 360, 640);
        QTest::newRow("top bar and a left dock, clicked in the bar")
            << screen << QRect(64, 32, 1216, 768) << QPoint(900, 3) << QRect(920, 32, 360, 640);
        QTest::newRow("top bar and a left dock, clicked in the dock")
            << screen << QRect(64, 32, 1216, 768) << QPoint(20, 600) << QRect(64, 160, 360, 640);
        QTest::newRow("no panel: top")
            << screen << screen << QPoint(1000, 700) << QRect(920, 0, 360, 640);
        QTest::newRow("second screen to the right")
            << QRect(1280, 0, 1920, 1080) << QRect(1280, 28, 1920, 1052) << QPoint(3000, 12)
            << QRect(2840, 28, 360, 640);
        QTest::newRow("screen smaller than the popover")
            << QRect(0, 0, 300, 500) << QRect(0, 24, 300, 476) << QPoint(290, 10)
            << QRect(0, 24, 360, 640);
    }
    void placesThePopoverWithoutAnIcon() {
        QFETCH(QRect, screen);
        QFETCH(QRect, available);
        QFETCH(QPoint, pointer);
        QFETCH(QRect, expected);
        const QRect at = Popover::cornerPlacement(screen, available, pointer);
        QCOMPARE(at, expected);
        if (available.width() >= at.width() && available.height() >= at.height())
            QVERIFY(available.contains(at));
    }

    // Escape closes the popover unless the UI uses it (an open sheet closes first).
    void escapeClosesThePopover() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Item { property bool sheet: false; focus: true\n"
                          "  Keys.onEscapePressed: (event) => { event.accepted = sheet; "
                          "sheet = false } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        item->setParentItem(popover.contentItem());
        item->forceActiveFocus();

        popover.showRelativeTo(QRect(600, 1, 22, 22));
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        item->setProperty("sheet", true);
        QTest::keyClick(&popover, Qt::Key_Escape);
        QVERIFY(popover.isVisible());
        QCOMPARE(item->property("sheet").toBool(), false);
        QTest::keyClick(&popover, Qt::Key_Escape);
        QVERIFY(!popover.isVisible());

        // Other keys leave it open; a plain window does not close on Escape.
        popover.showRelativeTo(QRect(600, 1, 22, 22));
        QTest::keyClick(&popover, Qt::Key_A);
        QVERIFY(popover.isVisible());
        Popover window(&engine, Popover::Mode::Window);
        window.showRelativeTo({});
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::keyClick(&window, Qt::Key_Escape);
        QVERIFY(window.isVisible());
    }

    // Focus moving elsewhere hides it; a click on the icon right after does not reopen it, a
    // shortcut does.
    void hidesOnFocusLoss() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        const QRect icon(600, 1, 22, 22);
        popover.toggle(icon);
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QWindow other;
        other.setGeometry(0, 300, 100, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY(!popover.isVisible());
        popover.toggle(icon); // the click that took the focus away
        QVERIFY(!popover.isVisible());
        popover.toggleNow(icon);
        QVERIFY(popover.isVisible());
        popover.toggleNow(icon);
        QVERIFY(!popover.isVisible());
    }

    // Off screen, an endless animation stands still (no timer wakes the program for it); shown
    // again, it runs on.
    void hiddenPopoverHoldsAnimations() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\n"
                          "Item { NumberAnimation on x { from: 0; to: 100000; duration: 100000;"
                          " loops: Animation.Infinite } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        item->setParentItem(popover.contentItem());
        // The host stops the app clock on the same news.
        QSignalSpy onScreen(&popover, &Popover::onScreenChanged);

        popover.showRelativeTo(QRect(600, 1, 22, 22));
        QVERIFY(QTest::qWaitForWindowExposed(&popover));
        QVERIFY(!popover.animationsHeld());
        QVERIFY(popover.isOnScreen());
        QCOMPARE(onScreen.count(), 1);
        QCOMPARE(onScreen.first().first().toBool(), true);
        qreal x = item->x();
        QTRY_VERIFY(item->x() > x);

        popover.close();
        QTRY_VERIFY(popover.animationsHeld());
        QVERIFY(!popover.isOnScreen());
        QCOMPARE(onScreen.count(), 2);
        QCOMPARE(onScreen.last().first().toBool(), false);
        x = item->x();
        QTest::qWait(300);
        QCOMPARE(item->x(), x);

        popover.showRelativeTo(QRect(600, 1, 22, 22));
        QTRY_VERIFY(!popover.animationsHeld());
        QTRY_VERIFY(item->x() > x);
        QCOMPARE(onScreen.count(), 3);
        QVERIFY(popover.isOnScreen());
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
