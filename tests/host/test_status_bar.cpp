#include "features/diagnostics/log.h"
#include "features/theme/system_appearance.h"
#include "features/updater/appcast.h"
#include "host/popover.h"
#include "host/status_bar.h"
#include "widgets/clock_format.h"

#include <QDBusConnection>
#include <QDir>
#include <QPainter>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSGRendererInterface>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTranslator>
#include <QtTest>

using namespace hourlune;

namespace {

// WCAG relative luminance and contrast ratio.
double luminance(QColor colour) {
    auto channel = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
}
double contrast(QColor a, QColor b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The icon drawn over a panel: the colour its ink shows (the mean of the covered pixels,
// blended with the panel by their coverage).
QColor inkOver(const QImage &icon, QColor panel) {
    double r = 0, g = 0, b = 0;
    int count = 0;
    for (int y = 0; y < icon.height(); ++y) {
        for (int x = 0; x < icon.width(); ++x) {
            const QColor pixel = icon.pixelColor(x, y);
            if (pixel.alphaF() < 0.5)
                continue;
            const double a = pixel.alphaF();
            r += pixel.redF() * a + panel.redF() * (1 - a);
            g += pixel.greenF() * a + panel.greenF() * (1 - a);
            b += pixel.blueF() * a + panel.blueF() * (1 - a);
            ++count;
        }
    }
    if (count == 0)
        return panel;
    return QColor::fromRgbF(float(r / count), float(g / count), float(b / count));
}

QImage render(const QString &file, int size) {
    QSvgRenderer svg(file);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return image;
}

const QList<QColor> kLightPanels = {QColor("#ffffff"), QColor("#f6f5f4"), QColor("#eff0f1"),
                                    QColor("#e0e0e0"), QColor("#d0d0d0")};
const QList<QColor> kDarkPanels = {QColor("#000000"), QColor("#1e1e1e"), QColor("#242424"),
                                   QColor("#31363b"), QColor("#3c3c3c")};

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

    // In a Russian session the menu is Russian, also when the language changes while it runs.
    void russianMenu() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        QTranslator russian;
        QVERIFY(russian.load(QStringLiteral(HOURLUNE_SHELL_QM)));
        auto exitText = [](StatusBarController &bar) {
            return bar.statusBarMenu().actions().last()->text();
        };
        QCoreApplication::installTranslator(&russian);
        {
            StatusBarController statusBar(popover);
            QCOMPARE(exitText(statusBar), QStringLiteral("Выход"));
        }
        QCoreApplication::removeTranslator(&russian);
        StatusBarController statusBar(popover);
        QCOMPARE(exitText(statusBar), QStringLiteral("Exit"));
        AppcastItem item;
        item.version = item.displayVersion = QStringLiteral("2.0.0");
        statusBar.offerUpdate(item);
        QCoreApplication::installTranslator(&russian);
        QTRY_COMPARE(exitText(statusBar), QStringLiteral("Выход"));
        QCOMPARE(statusBar.statusBarMenu().actions()[1]->text(),
                 QStringLiteral("Доступна версия Hourlune 2.0.0"));
        QCoreApplication::removeTranslator(&russian);
        QTRY_COMPARE(exitText(statusBar), QStringLiteral("Exit"));
    }

    // Each shipped variant stands out from the panels it is meant for by at least 3:1, at the
    // sizes trays draw; the one for light panels would not do on a dark one (the old black
    // icon's fault).
    void iconContrast_data() {
        QTest::addColumn<bool>("darkPanel");
        QTest::addColumn<int>("size");
        for (const int size : {16, 22, 24, 32}) {
            QTest::addRow("light panels, %d px", size) << false << size;
            QTest::addRow("dark panels, %d px", size) << true << size;
        }
    }
    void iconContrast() {
        QFETCH(bool, darkPanel);
        QFETCH(int, size);
        const QImage icon = render(StatusBarController::iconFile(darkPanel), size);
        for (const QColor &panel : darkPanel ? kDarkPanels : kLightPanels) {
            const double ratio = contrast(inkOver(icon, panel), panel);
            QVERIFY2(ratio >= 3.0,
                     qPrintable(QStringLiteral("%1 on %2: %3:1")
                                    .arg(StatusBarController::iconFile(darkPanel), panel.name())
                                    .arg(ratio, 0, 'f', 2)));
        }
        // For a person to look at: the variant on each of its panels, at 4x.
        const QString out = qEnvironmentVariable("HOURLUNE_TRAY_OUT");
        if (!out.isEmpty() && size == 22) {
            const QList<QColor> &panels = darkPanel ? kDarkPanels : kLightPanels;
            QImage strip(int(panels.size()) * 40, 40, QImage::Format_RGB32);
            QPainter painter(&strip);
            for (int i = 0; i < panels.size(); ++i) {
                painter.fillRect(i * 40, 0, 40, 40, panels[i]);
                painter.drawImage(i * 40 + 9, 9, icon);
            }
            painter.end();
            QDir().mkpath(out);
            QVERIFY(
                strip.scaled(strip.size() * 4)
                    .save(out + (darkPanel ? "/tray-dark-panels.png" : "/tray-light-panels.png")));
        }
        const QImage other = render(StatusBarController::iconFile(!darkPanel), size);
        QVERIFY(contrast(inkOver(other, (darkPanel ? kDarkPanels : kLightPanels).first()),
                         (darkPanel ? kDarkPanels : kLightPanels).first()) < 3.0);
    }

    // The icon follows the desktop's colour scheme, also when it changes while running.
    void iconFollowsTheScheme() {
        setPaletteDark(false);
        SystemAppearance appearance(QDBusConnection(QStringLiteral("no bus")), QString());
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover, &appearance);
        auto inkLightness = [&] {
            const QImage image = statusBar.statusItem().icon().pixmap(22, 22).toImage();
            return inkOver(image, Qt::black).lightness(); // opaque pixels only
        };
        QVERIFY(!statusBar.showsDarkPanelIcon());
        QVERIFY(inkLightness() < 60);
        setPaletteDark(true);
        QTRY_VERIFY(statusBar.showsDarkPanelIcon());
        QVERIFY(inkLightness() > 200);
        setPaletteDark(false);
        QTRY_VERIFY(!statusBar.showsDarkPanelIcon());
        QVERIFY(inkLightness() < 60);
    }

    // StatusNotifierItem hosts get the installed symbolic icon by name (and tint it); without
    // it installed, no name is given (a host would look for it in vain), only the pixels.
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
        QCOMPARE(StatusBarController::icon(false).name(), QString());

        const QString apps = dir.filePath(QStringLiteral("hicolor/symbolic/apps"));
        QVERIFY(QDir().mkpath(apps));
        QFile index(dir.filePath(QStringLiteral("hicolor/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=Hicolor\nDirectories=symbolic/apps\n\n"
                    "[symbolic/apps]\nSize=16\nMinSize=8\nMaxSize=512\nType=Scalable\n");
        index.close();
        QVERIFY(QFile::copy(QStringLiteral(HOURLUNE_SYMBOLIC_ICON),
                            apps + QStringLiteral("/org.hourlune.Hourlune-symbolic.svg")));
        QIcon::setThemeName(QStringLiteral("hicolor")); // looked up again
        for (const bool dark : {false, true}) {
            const QIcon icon = StatusBarController::icon(dark);
            QCOMPARE(icon.name(), QStringLiteral("org.hourlune.Hourlune-symbolic"));
            // The pixels stay the variant's.
            const QColor ink = inkOver(icon.pixmap(22, 22).toImage(), Qt::black);
            QVERIFY(dark ? ink.lightness() > 200 : ink.lightness() < 60);
        }
    }

    // The tooltip names the app and the local time, and turns with the minute.
    void toolTipKeepsTheTime() {
        QQmlEngine engine;
        Popover popover(&engine, Popover::Mode::Popover);
        StatusBarController statusBar(popover);
        QDateTime now(QDate(2026, 12, 15), QTime(12, 59, 30), Qt::LocalTime);
        statusBar.setClock([&now] { return now; });
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 12:59"));
        QVERIFY(statusBar.toolTipTimer().isActive());
        QVERIFY(statusBar.toolTipTimer().interval() > 29000);
        QVERIFY(statusBar.toolTipTimer().interval() <= 30100);
        now = QDateTime(QDate(2026, 12, 15), QTime(13, 0, 0, 40), Qt::LocalTime);
        Q_EMIT statusBar.toolTipTimer().timeout({});
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 13:00"));
        QVERIFY(statusBar.toolTipTimer().interval() > 59000);
        QCOMPARE(StatusBarController::toolTipText(
                     QDateTime(QDate(2026, 1, 2), QTime(7, 5), Qt::LocalTime)),
                 QStringLiteral("Hourlune — 07:05"));

        // It follows the time format at once, not at the next minute.
        ClockFormat::instance().setMode(QStringLiteral("12h"));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 1:00 PM"));
        ClockFormat::instance().setSystemLocale(QLocale(QStringLiteral("ru_RU")));
        ClockFormat::instance().setMode(QStringLiteral("system"));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 13:00"));
        ClockFormat::instance().setSystemLocale(QLocale(QStringLiteral("en_US")));
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 1:00 PM"));
        ClockFormat::instance().setMode(QStringLiteral("24h"));
        ClockFormat::instance().setSystemLocale(QLocale::system());
        QCOMPARE(statusBar.statusItem().toolTip(), QStringLiteral("Hourlune — 13:00"));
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
        Q_EMIT statusBar.statusItem().activated(QSystemTrayIcon::Context);
        QCOMPARE(Log::instance().entries().size(), size_t(1));
        QCOMPARE(Log::instance().entries().front().level, LogLevel::Debug);
        QCOMPARE(Log::instance().entries().front().message,
                 QStringLiteral("Tray icon: right click"));
    }
};

QTEST_MAIN(TestStatusBar)
#include "test_status_bar.moc"
