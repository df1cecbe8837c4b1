// Renders the settings tab and the log viewer in English and Russian, in the light and dark
// variants of two themes, to PNG files for a person to look at. Runs on a private Xvfb server
// (xcb, OpenGL through Mesa): the offscreen platform draws no blur and no clip masks.
#include "application/providers/providers.h"
#include "features/diagnostics/log.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"
#include "features/settings/data/repository/settings_storage_repository_impl.h"

#include "support/quick_items.h"
#include "support/xvfb.h"

#include <QDir>
#include <QGuiApplication>
#include <QPalette>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickView>
#include <QSettings>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// Saves pictures of one live window that every test slot shares. `initTestCase` gives the QML
// engine its providers, loads the application into the view, fills the log and shortens the
// animations. Each later slot switches language, theme or palette on the running application,
// waits for it to settle, then grabs the window to a PNG. State carries over from slot to slot,
// and Qt Test runs slots in declaration order, so a slot sets what it depends on or relies on what
// the one before put back. Apart from one brightness check in `screens`, the slots check only that
// items are found, popups open and close, and files are written.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;

namespace {

using hourlune::test::findItem;
using hourlune::test::pixelAt;

// The light or dark variant is driven only through the application palette: a window of 30 with
// text of 230, or 240 with 20. The application needs event loop time to react, so callers wait
// before they grab.
void setSystemDark(bool dark) {
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(240, 240, 240));
    palette.setColor(QPalette::WindowText, dark ? QColor(230, 230, 230) : QColor(20, 20, 20));
    QGuiApplication::setPalette(palette);
}

} // namespace

class TestShellRender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The variable replaces the output folder; without it, pictures go to `screens` under the
        // working directory. Names are the same on each run, so a new run overwrites the old
        // pictures.
        m_out = qEnvironmentVariable("HOURLUNE_SHELL_OUT", QDir::currentPath() + "/screens");
        QVERIFY(QDir().mkpath(m_out));
        QVERIFY(m_dir.isValid());
        // Set before the QML loads, so the first frame starts from a known variant whatever the
        // desktop's palette is.
        setSystemDark(false);

        // Both storages open this one INI file in the temporary folder, so settings and places
        // start empty and vanish with the folder. The lambdas capture the path by value because
        // the options are moved into the engine and can outlive this function.
        const QString file = m_dir.filePath(QStringLiteral("preferences.ini"));
        ProvidersOptions options;
        options.uiLanguages = {QStringLiteral("en")};
        options.settingsStorage = [file] {
            return std::make_shared<SettingsStorageRepositoryImpl>(
                std::make_shared<QSettings>(file, QSettings::IniFormat));
        };
        options.placeStorage = [file] {
            return std::make_shared<PlaceLocalStorageRepository>(
                std::make_unique<QSettings>(file, QSettings::IniFormat));
        };
        options.locations = [](const QString &) {
            return std::make_shared<GeonamesLocationsRepository>();
        };
        // The position reader finishes at once with a default reading, so the pictures do not
        // depend on a positioning device. The lambda captures nothing, so its coroutine has no
        // captured state that could dangle.
        options.placesBloc = [](std::shared_ptr<PlaceStorageRepository> storage) {
            return std::make_unique<PlacesBloc>(
                std::move(storage),
                []() -> QCoro::Task<LocationReading> { co_return LocationReading{}; });
        };
        options.clockChangeNotice = [] { return nullptr; };
        options.feedbackUrl = QStringLiteral("https://feedback.example.test/board");
        options.feedbackBoardToken = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
        options.supportEmail = QStringLiteral("support@example.test");
        // Has to come before `setSource`, so that the options are in place when the QML is loaded.
        // `options` is moved from here and must not be read afterwards.
        Providers::setOptionsForEngine(m_view.engine(), std::move(options));

        m_view.setResizeMode(QQuickView::SizeRootObjectToView);
        m_view.resize(360, 640);
        m_view.setSource(QUrl(QStringLiteral("qrc:/Hourlune/Application.qml")));
        // A `qrc:` source loads synchronously, so the status is final here. `value(0)` yields an
        // empty error when the list is empty, which keeps the message expression valid.
        QVERIFY2(m_view.status() == QQuickView::Ready,
                 qPrintable(m_view.errors().value(0).toString()));
        m_root = m_view.rootObject();
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));
        m_providers = Providers::of(m_view.engine());
        QVERIFY(m_providers);

        // Drops what start-up logged, then adds an info, a warning, an HTTP and an error entry, so
        // the log pictures show each of these kinds. The log is a singleton, so the entries serve
        // all the rows of `screens`.
        Log::instance().clear();
        Log::instance().log(QStringLiteral("Places loaded: 3"), LogLevel::Info);
        Log::instance().warning(QStringLiteral("The device's position has no coordinates"));
        LogEntry http;
        http.time = QDateTime::currentDateTime();
        http.level = LogLevel::Info;
        http.kind = LogEntry::Kind::Http;
        http.message = QStringLiteral("GET https://maps.googleapis.com/maps/api/timezone/json 200");
        http.details = QStringLiteral("{\"timeZoneId\":\"Asia/Tokyo\"}");
        Log::instance().add(http);
        Log::instance().error(QStringLiteral("Backend request failed"));

        QObject *main = m_root->property("mainScreen").value<QObject *>();
        QVERIFY(main);
        // Shortened before the first tab change, so that the fixed waits further down outlast the
        // tab and page animations.
        main->setProperty("transitionDuration", 1);
        QObject *navigator = m_root->property("navigator").value<QObject *>();
        navigator->setProperty("pageDuration", 1);
        // This tab stays selected for the whole run; the tests look up its rows without selecting
        // it again. Functions written in QML take their untyped parameters as `QVariant`, hence
        // the wrapped number.
        QMetaObject::invokeMethod(main, "selectTab", Q_ARG(QVariant, 2));
        // A grey stands in for the desktop behind a transparent window.
        m_view.setColor(QColor(128, 128, 128));
        // The filled background is the baseline that the brightness check in `screens` depends on;
        // `transparent` returns to it when done.
        QMetaObject::invokeMethod(m_providers->settingsBlocObject(), "change",
                                  Q_ARG(QString, QStringLiteral("transparent_background")),
                                  Q_ARG(QVariant, false));
        m_navigator = navigator;
        m_main = main;
        QTest::qWait(300);
    }

    // The transparent background over the grey "desktop", in both variants of the default theme.
    void transparent() {
        QObject *settings = m_providers->settingsBlocObject();
        QMetaObject::invokeMethod(settings, "change",
                                  Q_ARG(QString, QStringLiteral("transparent_background")),
                                  Q_ARG(QVariant, true));
        for (const bool dark : {false, true}) {
            setSystemDark(dark);
            QTest::qWait(400);
            // The name can say `en-default` because this slot runs before any other changes the
            // language or theme.
            QVERIFY(m_view.grabWindow().save(QStringLiteral("%1/en-default-%2-transparent.png")
                                                 .arg(m_out, dark ? "dark" : "light")));
        }
        QMetaObject::invokeMethod(settings, "change",
                                  Q_ARG(QString, QStringLiteral("transparent_background")),
                                  Q_ARG(QVariant, false));
        setSystemDark(false);
        QTest::qWait(300);
    }

    // Two languages, two themes and two variants give 8 rows, such as `ru-nord-dark`. With three
    // pictures a row, `screens` writes 24 files.
    void screens_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("theme");
        QTest::addColumn<bool>("dark");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru")})
            for (const QString &theme : {QStringLiteral("default"), QStringLiteral("nord")})
                for (const bool dark : {false, true})
                    QTest::addRow("%s-%s-%s", qPrintable(language), qPrintable(theme),
                                  dark ? "dark" : "light")
                        << language << theme << dark;
    }

    void screens() {
        QFETCH(QString, language);
        QFETCH(QString, theme);
        QFETCH(bool, dark);
        m_providers->setLanguage(language);
        QObject *themeBloc = m_providers->themeBlocObject();
        QMetaObject::invokeMethod(themeBloc, "change", Q_ARG(QString, theme));
        setSystemDark(dark);
        QTest::qWait(500); // the 200 ms colour change, layout and the blur settle
        // The four-argument `arg()` fills all markers in one pass, so a percent sign in the output
        // path is not taken for a marker. The row `ru-nord-dark` gives files such as
        // `ru-nord-dark-log.png`.
        const QString stem =
            QStringLiteral("%1/%2-%3-%4").arg(m_out, language, theme, dark ? "dark" : "light");

        // The settings tab, then scrolled so that the blurred header has content beneath it.
        const QImage settings = m_view.grabWindow();
        QVERIFY(settings.save(stem + QStringLiteral("-settings.png")));
        // Asks the engine for the singleton instance that the QML itself uses, so the expected
        // colour follows the theme just chosen.
        QObject *themeObject =
            m_view.engine()->singletonInstance<QObject *>(qmlTypeId("Hourlune", 1, 0, "AppTheme"));
        const QColor background = themeObject->property("background").value<QColor>();
        // The background is filled (the setting is off here): the top inset shows it.
        QVERIFY2(qAbs(pixelAt(settings, {180, 5}).lightness() - background.lightness()) < 12,
                 qPrintable(pixelAt(settings, {180, 5}).name() + " vs " + background.name()));

        auto *flick = findItem(m_root, QStringLiteral("settingsFlickable"));
        QVERIFY(flick);
        flick->setProperty("contentY", 60);
        QTest::qWait(100);
        QVERIFY(m_view.grabWindow().save(stem + QStringLiteral("-settings-scrolled.png")));
        flick->setProperty("contentY", 0);

        // The log viewer.
        QMetaObject::invokeMethod(m_main, "openLogViewer");
        QTest::qWait(300);
        QVERIFY(m_view.grabWindow().save(stem + QStringLiteral("-log.png")));
        // Returns to the settings tab, where the next row starts. `invokeMethod` has to match the
        // parameter count, so an invalid `QVariant` fills the argument.
        QMetaObject::invokeMethod(m_navigator, "pop", Q_ARG(QVariant, QVariant()));
        QTest::qWait(200);
    }

    // The popups in both languages and variants: the theme list opened with a real click, and a
    // sheet with a text field holding typed Latin or Cyrillic text, selected, with its text menu
    // opened by a right click.
    void popups_data() {
        // The theme is no column here, since `popups` always uses the default one: 4 rows with
        // four pictures each, 16 files.
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru")})
            for (const bool dark : {false, true})
                QTest::addRow("%s-%s", qPrintable(language), dark ? "dark" : "light")
                    << language << dark;
    }

    void popups() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        m_providers->setLanguage(language);
        // Needed because the last row of `screens` leaves the `nord` theme selected.
        QMetaObject::invokeMethod(m_providers->themeBlocObject(), "change",
                                  Q_ARG(QString, QStringLiteral("default")));
        setSystemDark(dark);
        QTest::qWait(500);
        const QString stem =
            QStringLiteral("%1/%2-%3-popup").arg(m_out, language, dark ? "dark" : "light");

        // The theme list: a press on the row opens it.
        auto *selector = findItem(m_root, QStringLiteral("themeSelector"));
        QVERIFY(selector);
        // Aims 40 in from the right edge at half height: a row 336 wide and 48 high is hit at
        // (296, 24) of its own coordinates, which `mapToScene` turns into view coordinates.
        const QPoint at =
            selector->mapToScene(QPointF(selector->width() - 40, selector->height() / 2)).toPoint();
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, at);
        QObject *menu = selector->property("menu").value<QObject *>();
        QVERIFY(menu);
        QTRY_VERIFY(menu->property("opened").toBool());
        QTest::qWait(100);
        QVERIFY(m_view.grabWindow().save(stem + QStringLiteral("-themes.png")));
        QTest::keyClick(&m_view, Qt::Key_Escape);
        // The list must be gone before the next click, or it could take that click itself.
        QTRY_VERIFY(!menu->property("visible").toBool());

        // The time format list, opened from the keyboard as the row's menu.
        auto *formats = findItem(m_root, QStringLiteral("timeFormatSelector"));
        QVERIFY(formats);
        // A second press soon after the first can count as a double click; waiting out the
        // interval keeps the next one a single click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval());
        const QPoint formatAt =
            formats->mapToScene(QPointF(formats->width() - 40, formats->height() / 2)).toPoint();
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, formatAt);
        QObject *formatMenu = formats->property("menu").value<QObject *>();
        QVERIFY(formatMenu);
        QTRY_VERIFY(formatMenu->property("opened").toBool());
        QTest::qWait(100);
        QVERIFY(m_view.grabWindow().save(stem + QStringLiteral("-timeformat.png")));
        QTest::keyClick(&m_view, Qt::Key_Escape);
        QTRY_VERIFY(!formatMenu->property("visible").toBool());

        // A sheet with a text field: typed text, then its text menu.
        m_view.engine()->addImportPath(QStringLiteral("qrc:/"));
        // Lives on the stack, while the navigator is given only a pointer to it. The sheet is
        // therefore closed, and its closing waited for, before this function ends.
        QQmlComponent component(m_view.engine());
        // Compiled from the string; the URL is just the base for relative references and the name
        // in error messages, so no such file has to exist. The `objectName` is what `findItem`
        // looks for below.
        component.setData("import QtQuick\nimport Hourlune\n"
                          "Item { property var modal\n"
                          "  AppInput { objectName: 'renderField'; x: 12; y: 24; width: 300;"
                          "             hint: 'Search' } }",
                          QUrl(QStringLiteral("qrc:/Hourlune/RenderSheet.qml")));
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        QVariant sheet;
        QMetaObject::invokeMethod(m_navigator, "showModal", Q_RETURN_ARG(QVariant, sheet),
                                  Q_ARG(QVariant, QVariant::fromValue(&component)),
                                  Q_ARG(QVariant, QVariantMap()), Q_ARG(QVariant, QString()));
        QTest::qWait(500);
        auto *field = findItem(m_root, QStringLiteral("renderField"));
        QVERIFY(field);
        // The left click here gives the field focus for typing, and the same point later takes the
        // right click.
        const QPoint fieldAt = field->mapToScene(QPointF(40, field->height() / 2)).toPoint();
        QTest::mouseClick(&m_view, Qt::LeftButton, {}, fieldAt);
        const QString text = language == QLatin1String("ru") ? QStringLiteral("Привет, Москва")
                                                             : QStringLiteral("Hello Amsterdam");
        // Cyrillic letters have no plain key code in QTest, so each character goes as the text of
        // an unknown key, and the field inserts that text. Both strings hold only characters of
        // one UTF-16 unit, so going by `QChar` splits none.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, &m_view, Qt::Key_unknown, QString(ch),
                                Qt::NoModifier);
        QTest::qWait(100);
        QVERIFY(m_view.grabWindow().save(stem + QStringLiteral("-field.png")));
        // Selects all the text first, so that the menu opens over a selection.
        QTest::keyClick(&m_view, Qt::Key_A, Qt::ControlModifier);
        QTest::mouseClick(&m_view, Qt::RightButton, {}, fieldAt);
        QTest::qWait(300);
        QVERIFY(m_view.grabWindow().save(stem + QStringLiteral("-textmenu.png")));
        // Escape closes the topmost popup, so the order is menu, then sheet, with a pause for the
        // menu to leave in between.
        QTest::keyClick(&m_view, Qt::Key_Escape); // the menu
        QTest::qWait(150);
        QTest::keyClick(&m_view, Qt::Key_Escape); // the sheet
        QTest::qWait(600);
        setSystemDark(false);
    }

private:
    QString m_out;
    // Declared before the view, so destroyed after it: the folder with the INI file outlasts the
    // engine whose storages use it.
    QTemporaryDir m_dir;
    QQuickView m_view;
    // This and the three pointers below are borrowed, set once in `initTestCase`, and must not be
    // deleted or used after the view is gone.
    QQuickItem *m_root = nullptr;
    QObject *m_main = nullptr;
    QObject *m_navigator = nullptr;
    Providers *m_providers = nullptr;
};

// The style is passed as a callback because Qt Quick Controls needs it chosen before any QML that
// imports the controls is loaded. The virtual screen is larger than the 360 by 640 view, so the
// window fits whole.
int main(int argc, char *argv[]) {
    return hourlune::test::runUnderXvfb<TestShellRender>(
        argc, argv, "1280x800x24", [] { QQuickStyle::setStyle(QStringLiteral("Material")); });
}

#include "test_shell_render.moc"
