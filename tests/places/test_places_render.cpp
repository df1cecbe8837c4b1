// Renders the places tab and the place search screen, in English and Russian, light and dark,
// to PNG files for a person to look at. Runs on a private Xvfb server (xcb, OpenGL through
// Mesa): the offscreen platform draws no blur.
#include "search_fixture.h"
#include "shared/domain/entities/timezone.h"

#include "support/quick_items.h"
#include "support/xvfb.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

// In a static build the linker drops a QML plugin that nothing refers to. This macro makes the
// reference, so the types are registered before the scene is loaded.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

namespace {

using hourlune::test::findItem;

} // namespace

// One window, one root item and one fixture serve all the rows, so each row starts from what the
// row before it left and must set language, theme and page again.
class TestPlacesRender : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The order matters: the context property and import path have to be on the engine before
    // setSource, which loads the local file at once and evaluates its bindings.
    void initTestCase() {
        hourlune::setLocalTimeZone(QTimeZone("Europe/Berlin"));
        m_out = qEnvironmentVariable("HOURLUNE_PLACES_RENDER_OUT", QDir::currentPath() + "/render");
        QVERIFY(QDir().mkpath(m_out));
        m_fixture = test::makeSearchFixture(m_view.engine());
        m_view.engine()->rootContext()->setContextProperty(QStringLiteral("searchFixture"),
                                                           m_fixture.get());
        m_view.engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view.setResizeMode(QQuickView::SizeViewToRootObject);
        m_view.setSource(QUrl::fromLocalFile(QStringLiteral(HOURLUNE_PLACES_RENDER_QML)));
        // The message is the first load error; value(0) gives a blank error when the list is
        // empty, where first() would not be allowed.
        QVERIFY2(m_view.status() == QQuickView::Ready,
                 qPrintable(m_view.errors().value(0).toString()));
        m_root = m_view.rootObject();
        m_view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_view));
    }

    // Two languages, two themes and eleven pages make 44 rows, named like "ru-dark-menu", so one
    // picture can be redrawn by its row name.
    void everyScreen_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("page");
        for (const QString &language : {u"en"_qs, u"ru"_qs})
            for (const bool dark : {false, true})
                for (const QString &page :
                     {u"places"_qs, u"dial"_qs, u"focus"_qs, u"lift"_qs, u"days"_qs,
                      u"set-my-place"_qs, u"search-results"_qs, u"search-none"_qs,
                      u"search-error"_qs, u"twelve-hour"_qs, u"menu"_qs})
                    QTest::addRow("%s-%s-%s", qPrintable(language), dark ? "dark" : "light",
                                  qPrintable(page))
                        << language << dark << page;
    }
    // Five pages also check that the item they are about is visible; for the rest the test only
    // asks that a picture was grabbed and saved.
    void everyScreen() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        QFETCH(QString, page);
        m_fixture->useRussian(language == QLatin1String("ru"));
        m_root->setProperty("dark", dark);
        m_root->setProperty("page", page);
        // Called after the properties are set, so it sees the new page and theme.
        QMetaObject::invokeMethod(m_root, "prepare");
        // Debounce, search, skeleton fade, digit rolls, the reset button's fade and the slide.
        QTest::qWait(900);
        auto *root = qobject_cast<QQuickItem *>(m_root);
        if (page == QLatin1String("search-results") || page == QLatin1String("set-my-place"))
            QVERIFY(findItem(root, u"searchResults"_qs)->isVisible());
        if (page == QLatin1String("set-my-place"))
            QVERIFY(findItem(root, u"useMyLocation"_qs)->isVisible());
        if (page == QLatin1String("search-none"))
            QVERIFY(findItem(root, u"noResults"_qs)->isVisible());
        if (page == QLatin1String("search-error"))
            QVERIFY(findItem(root, u"searchError"_qs)->isVisible());
        if (page == QLatin1String("menu")) {
            // Popups live in the window's overlay, not under the scene.
            QQuickItem *copy = findItem(m_view.contentItem(), u"copyTimeItem"_qs);
            QVERIFY(copy && copy->isVisible());
        }
        const QImage image = m_view.grabWindow();
        QVERIFY(!image.isNull());
        // The page comes first in the file name, so the row "ru-dark-menu" gives
        // "menu-ru-dark.png" and the variants of one page sort together. The ending picks the PNG
        // format.
        const QString file = QStringLiteral("%1/%2-%3-%4.png")
                                 .arg(m_out, page, language, dark ? u"dark"_qs : u"light"_qs);
        QVERIFY(image.save(file));
    }

private:
    QString m_out;
    QQuickView m_view;
    // Owned by the view, so it is never deleted here.
    QObject *m_root = nullptr;
    // Declared after the view and so destroyed before it, while the engine it was made with still
    // exists.
    std::shared_ptr<test::SearchFixture> m_fixture;
};

int main(int argc, char *argv[]) {
    return hourlune::test::runUnderXvfb<TestPlacesRender>(argc, argv, "1280x1024x24");
}

#include "test_places_render.moc"
