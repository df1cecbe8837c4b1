#include "features/diagnostics/log.h"
#include "features/theme/system_appearance.h"
#include "features/updater/appcast.h"
#include "host/popover.h"
#include "host/status_bar.h"
#include "host/sway_placement.h"
#include "icon_contrast.h"
#include "support/manual_wall_clock.h"
#include "widgets/clock_format.h"

#include <QCursor>
#include <QDBusConnection>
#include <QDir>
#include <QJsonDocument>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPainter>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QThread>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;

namespace {

QImage renderSvg(QSvgRenderer &svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return image;
}

// An icon drawn over a panel of one colour.
QImage over(const QImage &icon, QColor panel) {
    QImage image(icon.size(), QImage::Format_RGB32);
    image.fill(panel);
    QPainter painter(&image);
    painter.drawImage(0, 0, icon);
    painter.end();
    return image;
}

// Window and WindowText change together, so the palette reads as dark or light whichever way the
// two are compared.
void setPaletteDark(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
    QGuiApplication::setPalette(palette);
}

} // namespace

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
        QTest::newRow("narrow screen keeps the width, fits the height")
            << QRect(100, 1, 22, 22) << QRect(0, 24, 300, 500) << QRect(0, 24, 360, 500);
        // 1920x1080 at scale 2 with a 30 px bar, and a 1366x768 laptop at 125 % (bar 24 px).
        QTest::newRow("scale 2, top bar")
            << QRect(940, 4, 16, 22) << QRect(0, 30, 960, 510) << QRect(600, 30, 360, 510);
        QTest::newRow("scale 2, bottom bar")
            << QRect(940, 514, 16, 22) << QRect(0, 0, 960, 510) << QRect(600, 0, 360, 510);
        QTest::newRow("125 %, bottom panel")
            << QRect(1060, 592, 22, 22) << QRect(0, 0, 1093, 590) << QRect(733, 0, 360, 590);
        QTest::newRow("125 %, left panel")
            << QRect(1, 580, 22, 22) << QRect(24, 0, 1069, 614) << QRect(24, 0, 360, 614);
        QTest::newRow("125 %, right panel, icon high")
            << QRect(1070, 5, 22, 22) << QRect(0, 0, 1069, 614) << QRect(709, 0, 360, 614);
        // Beside the icon of a side panel, level with it.
        QTest::newRow("left panel, icon in the middle")
            << QRect(3, 400, 22, 22) << QRect(29, 0, 1251, 800) << QRect(29, 90, 360, 640);
        QTest::newRow("left panel, icon at the bottom")
            << QRect(3, 777, 22, 22) << QRect(29, 0, 1251, 800) << QRect(29, 160, 360, 640);
        QTest::newRow("right panel, icon at the top")
            << QRect(1255, 3, 22, 22) << QRect(0, 0, 1251, 800) << QRect(891, 0, 360, 640);
    }
    void placesThePopover() {
        QFETCH(QRect, icon);
        QFETCH(QRect, available);
        QFETCH(QRect, expected);
        const QRect at = Popover::placement(icon, available);
        QCOMPARE(at, expected);
        QCOMPARE(at.width(), Popover::kSize.width());
        if (available.width() >= at.width())
            QVERIFY(available.contains(at));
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
            << QRect(0, 24, 360, 476);
        QTest::newRow("scale 2, top bar") << QRect(0, 0, 960, 540) << QRect(0, 30, 960, 510)
                                          << QPoint(950, 10) << QRect(600, 30, 360, 510);
        QTest::newRow("scale 2, no panel known") << QRect(0, 0, 960, 540) << QRect(0, 0, 960, 540)
                                                 << QPoint(950, 10) << QRect(600, 0, 360, 540);
        QTest::newRow("125 %, bottom panel") << QRect(0, 0, 1093, 614) << QRect(0, 0, 1093, 590)
                                             << QPoint(1060, 600) << QRect(733, 0, 360, 590);
        QTest::newRow("a tiny area keeps the least height")
            << QRect(0, 0, 800, 200) << QRect(0, 0, 800, 180) << QPoint(790, 195)
            << QRect(440, 0, 360, Popover::kMinimumHeight);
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

    // With two monitors it opens on the screen holding the icon, or the pointer's when the icon's
    // place is unknown (run with the two-screen offscreen set-up; skipped on one screen).
    void opensOnTheIconsScreen() {
        const QList<QScreen *> screens = QGuiApplication::screens();
        if (screens.size() < 2)
            QSKIP("needs two screens (test_status_bar_two_screens)");
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        for (QScreen *screen : screens) {
            const QRect area = screen->availableGeometry();
            const QRect icon(area.right() - 30, area.top() + 1, 22, 22);
            QCursor::setPos(screens.first()->geometry().center()); // elsewhere
            popover.showRelativeTo(icon);
            QVERIFY(QTest::qWaitForWindowExposed(&popover));
            QCOMPARE(popover.screen(), screen);
            QVERIFY2(area.contains(popover.geometry()),
                     qPrintable(QStringLiteral("%1 on %2").arg(screen->name())));
            popover.close();

            QCursor::setPos(area.topRight() + QPoint(-5, 5));
            popover.showRelativeTo({});
            QVERIFY(QTest::qWaitForWindowExposed(&popover));
            QCOMPARE(popover.screen(), screen);
            QVERIFY(area.contains(popover.geometry()));
            QCOMPARE(popover.geometry().topRight(), area.topRight());
            popover.close();
        }
    }

    // Escape closes the popover unless the UI uses it (an open sheet closes first).
    void escapeClosesThePopover() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        QQmlComponent component(&engine);
        // The handler accepts Escape only while sheet is true and clears it in the same step. The
        // first press is therefore used up by the item, and the second goes on to the window
        // unaccepted.
        component.setData("import QtQuick\n"
                          "Item { property bool sheet: false; focus: true\n"
                          "  Keys.onEscapePressed: (event) => { event.accepted = sheet; "
                          "sheet = false } }",
                          QUrl());
        std::unique_ptr<QObject> root(component.create());
        QVERIFY2(root, qPrintable(component.errorString()));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        // This sets only the visual parent; the unique_ptr still owns the item. Being declared
        // after the popover, it is destroyed before the window that shows it.
        item->setParentItem(popover.contentItem());
        // Key events go to the item with active focus; without this the QML handler would not see
        // Escape.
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
        // The popover must really be active first, otherwise the other window has no focus to take
        // from it.
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QWindow other;
        other.setGeometry(0, 300, 100, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY(!popover.isVisible());
        popover.toggle(icon); // the click that took the focus away
        QVERIFY(!popover.isVisible());
        // toggleNow() skips the check that made the click above do nothing, so it opens a popover
        // that was hidden a moment ago, and a second call closes it at once.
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
        // The position is read only once the animations are held; an earlier value could still
        // change. The animation moves 1 unit per millisecond, so if it were still running, the 300
        // ms wait would shift x by about 300.
        x = item->x();
        QTest::qWait(300);
        QCOMPARE(item->x(), x);

        popover.showRelativeTo(QRect(600, 1, 22, 22));
        QTRY_VERIFY(!popover.animationsHeld());
        // x still holds the position from the time off screen, so a larger value shows that the
        // animation is moving again.
        QTRY_VERIFY(item->x() > x);
        QCOMPARE(onScreen.count(), 3);
        QVERIFY(popover.isOnScreen());
    }

    void menuAndUpdateOffer() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        // Reads the menu afresh on each call and writes separators as "-", so one comparison
        // covers texts, order and grouping.
        auto texts = [&] {
            QStringList result;
            for (QAction *action : statusBar.statusBarMenu().actions())
                result << (action->isSeparator() ? QStringLiteral("-") : action->text());
            return result;
        };
        QCOMPARE(texts(), (QStringList{"Hourlune", "-", "Exit"}));
        // The first entry is only a title and cannot be chosen.
        QVERIFY(!statusBar.statusBarMenu().actions()[0]->isEnabled());
        QVERIFY(statusBar.statusBarMenu().actions()[2]->isEnabled());

        AppcastItem item;
        item.version = item.displayVersion = QStringLiteral("1.10.0");
        item.releaseNotesLink =
            QUrl(QStringLiteral("https://updates.example.com/notes/1.10.0.html"));
        statusBar.offerUpdate(item);
        statusBar.offerUpdate(item); // a later check does not add a second entry
        // The offer goes between the title and the separator, so Exit moves from index 2 to 3 and
        // the offer is found at index 1.
        QCOMPARE(texts(), (QStringList{"Hourlune", "Hourlune 1.10.0 is available…", "-", "Exit"}));
        QVERIFY(statusBar.statusBarMenu().actions()[1]->isEnabled());
    }

    // In a Russian session the menu is Russian, also when the language changes while it runs.
    void russianMenu() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        QTranslator russian;
        QVERIFY(russian.load(QStringLiteral(HOURLUNE_SHELL_QM)));
        // Exit is looked up as the last entry, which holds with and without an update offer in the
        // menu.
        auto exitText = [](StatusBarController &bar) {
            return bar.statusBarMenu().actions().last()->text();
        };
        QCoreApplication::installTranslator(&russian);
        {
            // The inner block destroys this controller before the translator is removed, so it
            // only covers a menu built while Russian is already active.
            StatusBarController statusBar(popover);
            QCOMPARE(exitText(statusBar), QStringLiteral("Выход"));
        }
        QCoreApplication::removeTranslator(&russian);
        StatusBarController statusBar(popover);
        QCOMPARE(exitText(statusBar), QStringLiteral("Exit"));
        AppcastItem item;
        item.version = item.displayVersion = QStringLiteral("2.0.0");
        // The offer is added in English before the switch, so the change of language has to
        // translate existing entries again and put the version back into the new text.
        statusBar.offerUpdate(item);
        QCoreApplication::installTranslator(&russian);
        QTRY_COMPARE(exitText(statusBar), QStringLiteral("Выход"));
        QCOMPARE(statusBar.statusBarMenu().actions()[1]->text(),
                 QStringLiteral("Доступна версия Hourlune 2.0.0"));
        // Taking the translator out checks the way back, and later tests that expect English texts
        // depend on it being gone.
        QCoreApplication::removeTranslator(&russian);
        QTRY_COMPARE(exitText(statusBar), QStringLiteral("Exit"));
    }

    // The icon reads at 3:1 or more on any panel, light, dark or coloured, at the sizes and
    // scales trays draw, whatever the app's scheme: the dark disc stands out on light panels,
    // its white rim on dark ones, and the white hands on the disc. A glyph of one ink (the
    // old dark clock) fails on dark panels by the same measure.
    void iconReadsOnAnyPanel() {
        QList<QColor> panels;
        for (int grey = 0; grey <= 255; grey += 15)
            panels << QColor(grey, grey, grey);
        for (const char *name :
             {"#323232", "#2e3436", "#31363b", "#3c3c3c", "#eff0f1", "#f6f5f4", "#2b5797",
              "#3465a4", "#4a90d9", "#c01c28", "#26a269", "#613583", "#e5a50a"})
            panels << QColor(name);
        QSvgRenderer svg(StatusBarController::iconFile());
        QVERIFY(svg.isValid());
        QSvgRenderer oldGlyph(QByteArray(
            R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 36 36"><path fill="#1e1e1e" )"
            R"(fill-rule="evenodd" d="M18 3a15 15 0 1 0 0 30a15 15 0 1 0 0-30zm0 3.5a11.5 11.5 )"
            R"(0 1 1 0 23a11.5 11.5 0 1 1 0-23z"/></svg>)"));
        for (const int size : {16, 20, 22, 24, 28, 32, 44, 48}) {
            const QImage icon = renderSvg(svg, size);
            for (const QColor &panel : panels) {
                const icon_contrast::Reading reading =
                    icon_contrast::read(over(icon, panel), QRect(0, 0, size, size), panel);
                QVERIFY2(reading.readable(),
                         qPrintable(QStringLiteral("%1 px on %2: %3")
                                        .arg(size)
                                        .arg(panel.name(), reading.describe())));
            }
            // The hands on the disc.
            const QImage drawn = over(icon, Qt::black);
            const QColor hand = drawn.pixelColor(size / 2, size / 3);
            const QColor disc = drawn.pixelColor(size * 10 / 36, size / 2);
            QVERIFY2(icon_contrast::contrast(hand, disc) >= 3.0,
                     qPrintable(QStringLiteral("%1 px: hands %2 on %3")
                                    .arg(size)
                                    .arg(hand.name(), disc.name())));
            QVERIFY(!icon_contrast::read(over(renderSvg(oldGlyph, size), QColor("#000000")),
                                         QRect(0, 0, size, size), QColor("#000000"))
                         .readable());
        }
        // For a person to look at: the icon on every panel, at 4x.
        const QString out = qEnvironmentVariable("HOURLUNE_TRAY_OUT");
        if (!out.isEmpty()) {
            const QImage icon = renderSvg(svg, 22);
            QImage strip(int(panels.size()) * 32, 32, QImage::Format_RGB32);
            QPainter painter(&strip);
            for (int i = 0; i < panels.size(); ++i) {
                painter.fillRect(i * 32, 0, 32, 32, panels[i]);
                painter.drawImage(i * 32 + 5, 5, icon);
            }
            painter.end();
            QDir().mkpath(out);
            QVERIFY(strip.scaled(strip.size() * 4).save(out + "/tray-icon-on-panels.png"));
        }
    }

    // Hosts that tint the symbolic form draw it in the panel's text colour: a solid disc with
    // the hands cut out, as readable on light panels as on dark ones.
    void tintedSymbolicIconReads() {
        QFile file(QStringLiteral(HOURLUNE_TRAY_SYMBOLIC_ICON));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray source = file.readAll();
        QVERIFY(source.contains("#2e3436"));
        const QList<std::pair<QColor, QColor>> panelsAndText = {
            {QColor("#ffffff"), QColor("#2e3436")},
            {QColor("#f6f5f4"), QColor("#241f31")},
            {QColor("#000000"), QColor("#ffffff")},
            {QColor("#2b2b2b"), QColor("#eeeeec")},
            {QColor("#31363b"), QColor("#fcfcfc")}};
        for (const auto &[panel, text] : panelsAndText) {
            QByteArray tinted = source;
            tinted.replace("#2e3436", text.name().toLatin1());
            QSvgRenderer svg(tinted);
            QVERIFY(svg.isValid());
            for (const int size : {16, 22, 32}) {
                const QImage drawn = over(renderSvg(svg, size), panel);
                const icon_contrast::Reading reading =
                    icon_contrast::read(drawn, QRect(0, 0, size, size), panel);
                QVERIFY2(reading.readable(), qPrintable(reading.describe()));
                // The hands show as the panel through the disc.
                QVERIFY(icon_contrast::contrast(drawn.pixelColor(size / 2, size / 3),
                                                drawn.pixelColor(size * 10 / 36, size / 2)) >= 3.0);
            }
        }
    }

    // The icon is the same whatever the app's or the desktop's scheme.
    void iconIgnoresTheScheme() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        auto pixels = [&] {
            StatusBarController statusBar(popover);
            return statusBar.statusItem().icon().pixmap(22, 22).toImage().convertToFormat(
                QImage::Format_ARGB32);
        };
        setPaletteDark(false);
        const QImage light = pixels();
        setPaletteDark(true);
        const QImage dark = pixels();
        setPaletteDark(false);
        QVERIFY(!light.isNull());
        QCOMPARE(light, dark);
    }

    // StatusNotifierItem hosts get the installed icon by name (a host that tints finds its
    // symbolic form under it); without it installed, no name is given (a host would look for it
    // in vain), only the pixels.
    void themeNameOnlyWhenInstalled() {
        const QStringList searchPaths = QIcon::themeSearchPaths();
        const QString themeName = QIcon::themeName();
        const auto restore = qScopeGuard([&] {
            QIcon::setThemeSearchPaths(searchPaths);
            QIcon::setThemeName(themeName);
        });
        QTemporaryDir dir;
        QIcon::setThemeSearchPaths({dir.path()});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        QCOMPARE(StatusBarController::icon().name(), QString());

        const QString apps = dir.filePath(QStringLiteral("hicolor/scalable/apps"));
        QVERIFY(QDir().mkpath(apps));
        QFile index(dir.filePath(QStringLiteral("hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=scalable/apps\n\n"
                    "[scalable/apps]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        QVERIFY(QFile::copy(StatusBarController::iconFile(),
                            apps + QStringLiteral("/org.hourlune.Hourlune-tray.svg")));
        QIcon::setThemeName(QStringLiteral("hicolor")); // looked up again
        const QIcon icon = StatusBarController::icon();
        QCOMPARE(icon.name(), QStringLiteral("org.hourlune.Hourlune-tray"));
        const QImage drawn = over(icon.pixmap(22, 22).toImage(), Qt::black);
        QVERIFY(icon_contrast::read(drawn, drawn.rect(), Qt::black).readable());
    }

    // Sway's answers give the focused output, its free area and the bar's edge; anything else
    // places nothing.
    void readsSwayAnswers_data() {
        QTest::addColumn<QByteArray>("workspaces");
        QTest::addColumn<QByteArray>("bar");
        QTest::addColumn<QRect>("free"); // empty: no area
        QTest::addColumn<int>("edge");
        const QByteArray two = R"([{"name":"1","focused":false,"output":"A",)"
                               R"("rect":{"x":0,"y":21,"width":1280,"height":779}},)"
                               R"({"name":"2","focused":true,"output":"B",)"
                               R"("rect":{"x":1280,"y":0,"width":960,"height":519}}])";
        QTest::newRow("second output, bar at the bottom")
            << two << QByteArray(R"({"id":"bar-0","position":"bottom"})")
            << QRect(1280, 0, 960, 519) << int(Qt::BottomEdge);
        QTest::newRow("no bar answer: top")
            << two << QByteArray() << QRect(1280, 0, 960, 519) << int(Qt::TopEdge);
        QTest::newRow("nothing focused")
            << QByteArray(
                   R"([{"focused":false,"output":"A","rect":{"x":0,"y":0,"width":9,"height":9}}])")
            << QByteArray() << QRect() << 0;
        QTest::newRow("free area off its output")
            << QByteArray(R"([{"focused":true,"output":"A",)"
                          R"("rect":{"x":5000,"y":0,"width":10,"height":10}}])")
            << QByteArray() << QRect() << 0;
        QTest::newRow("not a list")
            << QByteArray(R"({"focused":true})") << QByteArray() << QRect() << 0;
    }
    void readsSwayAnswers() {
        QFETCH(QByteArray, workspaces);
        QFETCH(QByteArray, bar);
        QFETCH(QRect, free);
        QFETCH(int, edge);
        const QJsonDocument outputs = QJsonDocument::fromJson(
            R"([{"name":"A","rect":{"x":0,"y":0,"width":1280,"height":800}},)"
            R"({"name":"B","rect":{"x":1280,"y":0,"width":960,"height":540}}])");
        const auto area = sway::areaFrom(QJsonDocument::fromJson(workspaces), outputs,
                                         QJsonDocument::fromJson(bar));
        QCOMPARE(area.has_value(), !free.isEmpty());
        if (area) {
            QCOMPARE(area->free, free);
            QCOMPARE(int(area->barEdge), edge);
            QCOMPARE(area->output, QRect(1280, 0, 960, 540));
        }
    }

    // The command goes over sway's socket in its framing, names this process's window and
    // asks for a borderless float at the place; a refusal, a malformed or a missing answer
    // (within a short wait) is a failure.
    void placesThroughSwaysSocket() {
        QTemporaryDir dir;
        QLocalServer server;
        QVERIFY(server.listen(dir.filePath(QStringLiteral("sway.sock"))));
        qputenv("SWAYSOCK", server.fullServerName().toLocal8Bit());
        const auto unset = qScopeGuard([] { qunsetenv("SWAYSOCK"); });
        QVERIFY(!sway::available()); // offscreen: no window of this run is on sway
        QByteArray received;
        QByteArray reply;
        connect(&server, &QLocalServer::newConnection, this, [&] {
            QLocalSocket *client = server.nextPendingConnection();
            connect(client, &QLocalSocket::readyRead, client, [&, client] {
                received += client->readAll();
                if (!reply.isNull())
                    client->write(sway::message(0, reply));
            });
        });
        // The call waits for its answer and the server lives on this thread: the call runs on
        // another.
        auto placeAsync = [](QRect rect) {
            bool ok = false;
            QThread *thread = QThread::create(
                [&ok, rect] { ok = sway::place(QStringLiteral("Hour\"lune"), rect); });
            thread->start();
            while (!thread->isFinished())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            thread->wait();
            delete thread;
            return ok;
        };
        reply = R"([{"success":true},{"success":true},{"success":true},{"success":true}])";
        QVERIFY(placeAsync(QRect(600, 21, 360, 519)));
        const QByteArray command =
            QStringLiteral("[pid=%1 title=\"^Hourlune$\"] floating enable, border none, resize set "
                           "360 px 519 px, move absolute position 600 px 21 px")
                .arg(QCoreApplication::applicationPid())
                .toUtf8();
        QCOMPARE(received, sway::message(0, command));
        QCOMPARE(received.left(6), QByteArray("i3-ipc"));

        received.clear();
        reply = R"([{"success":false,"error":"No matching node"}])";
        QVERIFY(!placeAsync(QRect(0, 0, 360, 640)));
        reply = "not json";
        QVERIFY(!placeAsync(QRect(0, 0, 360, 640)));
        reply = QByteArray(); // never answers
        QElapsedTimer waited;
        waited.start();
        QVERIFY(!placeAsync(QRect(0, 0, 360, 640)));
        QVERIFY(waited.elapsed() < 2000);
    }

    // The tooltip names the app and the local time, and turns with the minute: its alarm is
    // set for just after the next minute boundary, and a set of the clock or a zone change is
    // shown at once.
    void toolTipKeepsTheTime() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        statusBar.setToolTipBy(StatusBarController::ToolTipBy::Minute);
        auto owned = std::make_unique<ManualWallClock>(
            QDateTime(QDate(2026, 12, 15), QTime(12, 59, 30), Qt::LocalTime));
        ManualWallClock &clock = *owned;
        statusBar.setWallClock(std::move(owned));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 12:59"));
        QCOMPARE(clock.alarmAt(),
                 QDateTime(QDate(2026, 12, 15), QTime(13, 0, 0, 5), Qt::LocalTime));
        clock.advance(std::chrono::milliseconds(29990));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 12:59"));
        clock.advance(std::chrono::milliseconds(20));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 13:00"));
        QCOMPARE(clock.alarmAt(),
                 QDateTime(QDate(2026, 12, 15), QTime(13, 1, 0, 5), Qt::LocalTime));
        clock.set(QDateTime(QDate(2026, 12, 15), QTime(15, 42, 10), Qt::LocalTime));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 15:42"));
        QCOMPARE(clock.alarmAt(),
                 QDateTime(QDate(2026, 12, 15), QTime(15, 43, 0, 5), Qt::LocalTime));
        QCOMPARE(StatusBarController::toolTipText(
                     QDateTime(QDate(2026, 1, 2), QTime(7, 5), Qt::LocalTime)),
                 QStringLiteral("Hourlune — 07:05"));

        // It follows the time format at once, not at the next minute.
        ClockFormat::instance().setMode(QStringLiteral("12h"));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 3:42 PM"));
        ClockFormat::instance().setSystemLocale(QLocale(QStringLiteral("ru_RU")));
        ClockFormat::instance().setMode(QStringLiteral("system"));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 15:42"));
        ClockFormat::instance().setSystemLocale(QLocale(QStringLiteral("en_US")));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 3:42 PM"));
        ClockFormat::instance().setMode(QStringLiteral("24h"));
        ClockFormat::instance().setSystemLocale(QLocale::system());
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 15:42"));
    }

    // On the XEmbed tray the text is made when the tray asks for it (the icon window hands its
    // tooltip event to the tray icon first): it is the time of that moment, and no alarm is set,
    // so a hidden app is never woken for it.
    void toolTipMadeWhenTheTrayAsks() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        QCOMPARE(statusBar.toolTipBy(), StatusBarController::ToolTipBy::Request);
        auto owned = std::make_unique<ManualWallClock>(
            QDateTime(QDate(2026, 12, 15), QTime(12, 59, 30), Qt::LocalTime));
        ManualWallClock &clock = *owned;
        statusBar.setWallClock(std::move(owned));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 12:59"));
        QVERIFY(!clock.hasAlarm());
        clock.advance(std::chrono::minutes(3));
        QCOMPARE(clock.rings, 0);
        QHelpEvent asked(QEvent::ToolTip, QPoint(4, 4), QPoint(1000, 4));
        QCoreApplication::sendEvent(&statusBar.statusItem(), &asked);
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 13:02"));
        QVERIFY(!clock.hasAlarm());

        // A StatusNotifierItem host keeps what it was sent: there the minute alarm is set, and
        // dropped again when the text is made on request.
        statusBar.setToolTipBy(StatusBarController::ToolTipBy::Minute);
        QCOMPARE(clock.alarmAt(),
                 QDateTime(QDate(2026, 12, 15), QTime(13, 3, 0, 5), Qt::LocalTime));
        statusBar.setToolTipBy(StatusBarController::ToolTipBy::Request);
        QVERIFY(!clock.hasAlarm());
    }

    // A right click while the popover is open brings the menu up at once; the popover goes.
    // Clicks are written to the in-app log at debug level (nothing to standard output).
    void menuOverAnOpenPopover() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        popover.showRelativeTo(QRect(600, 1, 22, 22));
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QMenu &menu = statusBar.statusBarMenu();
        menu.popup(QPoint(600, 24));
        QVERIFY(QTest::qWaitForWindowExposed(&menu));
        QVERIFY(!popover.isVisible());
        QTest::qWait(100);
        QVERIFY(menu.isVisible());
        menu.hide();

        Log::instance().clear();
        statusBar.setContextMenuBy(StatusBarController::ContextMenuBy::Tray);
        Q_EMIT statusBar.statusItem().activated(QSystemTrayIcon::Context);
        QCOMPARE(Log::instance().entries().size(), size_t(1));
        QCOMPARE(Log::instance().entries().front().level, LogLevel::Debug);
        QCOMPARE(Log::instance().entries().front().message,
                 QStringLiteral("Tray icon: right click"));
        QVERIFY(!menu.isVisible()); // the tray shows it
    }

    // A StatusNotifierItem host without DBusMenu only asks for the menu: the app shows it,
    // at the pointer where that is known.
    void menuForAHostThatOnlyAsks() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        statusBar.setContextMenuBy(StatusBarController::ContextMenuBy::App);
        QCursor::setPos(700, 12);
        Q_EMIT statusBar.statusItem().activated(QSystemTrayIcon::Context);
        QMenu &menu = statusBar.statusBarMenu();
        QTRY_VERIFY(menu.isVisible());
        QVERIFY(!popover.isVisible());
        menu.hide();
    }

    // Where the pointer is unknown (Wayland), the popover opens with the menu in its corner
    // near the panel, in the app's theme: the native menu's entries, "Exit" quits, the keyboard
    // works, and an update offer or another language shows at the next opening.
    void themedMenuInThePopover() {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        Popover popover(&engine, Popover::Mode::Popover);
        QQmlComponent root(&engine);
        root.setData("import QtQuick\nItem {}", QUrl());
        std::unique_ptr<QObject> content(root.create());
        qobject_cast<QQuickItem *>(content.get())->setParentItem(popover.contentItem());
        StatusBarController statusBar(popover);
        AppcastItem update;
        update.version = update.displayVersion = QStringLiteral("3.0.0");
        statusBar.offerUpdate(update);

        QCursor::setPos(790, 5); // a bar on top, the tray at its right end
        statusBar.showContextMenu(false);
        QVERIFY(QTest::qWaitForWindowActive(&popover));
        QObject *menu = statusBar.themedMenu();
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        auto texts = [menu] {
            QStringList result;
            const int count = menu->property("count").toInt();
            for (int i = 0; i < count; ++i) {
                QQuickItem *item = nullptr;
                QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item),
                                          Q_ARG(int, i));
                result << (item->inherits("QQuickMenuSeparator")
                               ? QStringLiteral("-")
                               : item->property("text").toString());
            }
            return result;
        };
        QCOMPARE(texts(), (QStringList{"Hourlune", "Hourlune 3.0.0 is available", "-", "Exit"}));
        // Inside the popover, at its top right (the popover is at the right of its screen).
        auto *menuItem =
            qobject_cast<QQuickItem *>(menu->property("contentItem").value<QObject *>());
        QVERIFY(menuItem);
        const QPointF topLeft = menuItem->mapToScene(QPointF(0, 0));
        const qreal right = topLeft.x() + menuItem->width();
        QVERIFY2(right > popover.width() - 20 && right <= popover.width(),
                 qPrintable(QString::number(right)));
        QVERIFY(topLeft.y() < 40);
        // Escape closes the menu, not the popover.
        QTest::keyClick(&popover, Qt::Key_Escape);
        QTRY_VERIFY(!menu->property("opened").toBool());
        QVERIFY(popover.isVisible());

        // "Exit", chosen by keyboard, quits.
        statusBar.showContextMenu(false);
        QTRY_VERIFY(menu->property("opened").toBool());
        QAction *exit = statusBar.statusBarMenu().actions().last();
        QObject::disconnect(exit, nullptr, &statusBar, nullptr); // the test runs on
        QSignalSpy chosen(exit, &QAction::triggered);
        // The first entry that can be chosen is current: "Exit" (the name and this update
        // offer, which has no page, are disabled).
        QCOMPARE(menu->property("currentIndex").toInt(), 3);
        QTest::keyClick(&popover, Qt::Key_Return);
        QTRY_COMPARE(chosen.count(), 1);
    }
};

// The tray menu is a QMenu, and widgets need a full QApplication, so the variant without a GUI
// will not do here.
QTEST_MAIN(TestStatusBar)
#include "test_status_bar.moc"
