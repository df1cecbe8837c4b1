// Renders the friends tab (signed out, no backend, signed in with friends and a request, the
// delete confirmation, the menu, My requests, the user search with and without results) in
// English and Russian, light and dark, to PNG files for a person to look at. Runs on a private
// Xvfb server so that blur and clip masks draw.
#include "application/providers/providers.h"
#include "screen_host.h"
#include "support/xvfb.h"
#include "widgets/clock_format.h"

#include "shared/domain/entities/timezone.h"

#include <QBuffer>
#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTcpServer>
#include <QTranslator>
#include <QtQml/qqmlextensionplugin.h>
#include <algorithm>
#include <memory>
#include <vector>

// Walks the friends screens through their states and keeps a window grab of each one. One fake
// PocketBase, filled once before the test slots run, serves most of them, and the slots and their
// data rows share it, so a row that changes it has to put it back. A slot shows a ScreenPerson,
// sets the browser's user, clicks sign-in and hands the opened address to browse(), then waits on
// the blocs before it looks at items. The grabs gather in one shared list, which is joined into a
// contact sheet and emptied at the end of a slot or row.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

namespace {

// An empty name becomes JSON null rather than an empty string. Address and location are written as
// explicit nulls, so the keys exist without a value.
QJsonObject placeJson(const QString &name, const QString &zone) {
    return QJsonObject{{"name", name.isEmpty() ? QJsonValue() : QJsonValue(name)},
                       {"timezone", QJsonObject{{"location", zone}}},
                       {"address", QJsonValue()},
                       {"location", QJsonValue()}};
}

// Draws a plain head and shoulders as PNG bytes. The lower ellipse is centred at y 100 with a
// radius of 30, so it starts at y 70 and the 96 pixel image cuts off the rest.
QByteArray avatarPng(QColor colour) {
    QImage image(96, 96, QImage::Format_ARGB32);
    image.fill(colour);
    QPainter p(&image);
    p.setBrush(colour.lighter(150));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(48, 38), 20, 20);
    p.drawEllipse(QPointF(48, 100), 36, 30);
    // The painter is ended before the image is encoded, so that nothing still paints on it while
    // save() reads it.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Qt Test runs the slots in the order they are declared, after initTestCase(). The helpers shot()
// and saveSheet() are private and not slots, so they are not run as tests.
class TestUserUiRender : public QObject {
    Q_OBJECT

private:
    FakePocketBase m_backend;
    // The output folder, set in initTestCase(); shot() and saveSheet() build their paths from it.
    QString m_out;
    // A winter moment, so no summer time applies in Europe: 09:00 UTC is 10:00 in Berlin, 09:00 in
    // Lisbon and 14:30 in Kolkata.
    const QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    // Grabs taken since the last saveSheet(), in the order of the shots.
    QList<QImage> m_sheet;

    // Every Russian catalogue of the app (the screens use the shared widgets' texts too), for
    // as long as it lives.
    struct Russian {
        // False for the English runs, which create the object too; it then holds no catalogues and
        // counts as loaded, so callers need no branch.
        bool wanted;
        // Owns the translators. Declare a Russian before the ScreenPerson, as the slots here do:
        // the window is then made with the texts in place and is gone before they are removed.
        std::vector<std::unique_ptr<QTranslator>> catalogues;
        explicit Russian(bool wanted)
            : wanted(wanted)
            , catalogues(wanted ? installAppCatalogues(QStringLiteral("ru"))
                                : std::vector<std::unique_ptr<QTranslator>>{}) {}
        // The destructor's body runs before the members are destroyed, so the translators leave
        // the application while they still exist.
        ~Russian() {
            for (const auto &translator : catalogues)
                QCoreApplication::removeTranslator(translator.get());
        }
        // The check for an empty list is needed because all_of is true for an empty range, and
        // missing catalogues would then pass as loaded.
        bool loaded() const {
            return !wanted || (!catalogues.empty() &&
                               std::all_of(catalogues.begin(), catalogues.end(),
                                           [](const auto &t) { return !t->isEmpty(); }));
        }
    };

    // Saves one PNG and adds the grab to the sheet. A failed QVERIFY returns from this helper and
    // not from the calling slot, which goes on although the test is marked as failed; the grab is
    // then left out of the sheet.
    void shot(ScreenPerson &person, const QString &name) {
        QTest::qWait(350); // fades and rolls settle
        const QImage image = person.view.grabWindow();
        QVERIFY(!image.isNull());
        QVERIFY(image.save(m_out + "/" + name + ".png"));
        m_sheet << image;
    }
    // Puts the gathered grabs side by side with gaps of 10 pixels. Cell width and height come from
    // the first grab, so the grabs of one sheet should share one size.
    void saveSheet(const QString &name) {
        // first() must not be called on an empty list, so with no grabs no sheet is written.
        if (m_sheet.isEmpty())
            return;
        const QSize one = m_sheet.first().size();
        // One gap fewer than images: three grabs 400 wide give 3 * 400 + 2 * 10 = 1220 pixels,
        // drawn at x 0, 410 and 820.
        QImage all(one.width() * m_sheet.size() + 10 * (m_sheet.size() - 1), one.height(),
                   QImage::Format_RGB32);
        // A new QImage holds uninitialised pixels; the fill also gives the gaps their grey.
        all.fill(Qt::gray);
        QPainter p(&all);
        for (int i = 0; i < m_sheet.size(); ++i)
            p.drawImage(i * (one.width() + 10), 0, m_sheet[i]);
        p.end();
        QVERIFY(all.save(m_out + "/sheet-" + name + ".png"));
        // The next slot or data row starts its own sheet from an empty list.
        m_sheet.clear();
    }

private Q_SLOTS:
    // Fills the shared backend once for the whole run. The numbers of friends and requests that
    // hostileNames() and signedIn() wait for follow from the records made here, so change them
    // together.
    void initTestCase() {
        // The environment variable picks the folder; without it the pictures go to user_ui under
        // the current directory.
        m_out = qEnvironmentVariable("HOURLUNE_USER_UI_OUT", QDir::currentPath() + "/user_ui");
        QVERIFY(QDir().mkpath(m_out));
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        QVERIFY(m_backend.start());
        m_backend.setNow(m_now);
        const QString ana = m_backend.addUser({.email = "ana@example.com",
                                               .name = "Ana Lindqvist",
                                               .avatar = "ana_x1.png",
                                               .status = "Back from Lisbon, jet-lagged"});
        // The file name has to equal the avatar field of the record, which is how the picture is
        // found.
        m_backend.setFile(ana, "ana_x1.png", avatarPng(QColor("#5E81AC")));
        const QString ravi = m_backend.addUser({.email = "ravi@example.com",
                                                .name = "Ravi Shankar",
                                                .avatar = "ravi_x2.png",
                                                .status = "Deep in a release",
                                                .place = placeJson("Bengaluru", "Asia/Kolkata")});
        m_backend.setFile(ravi, "ravi_x2.png", avatarPng(QColor("#BF616A")));
        // Mia has no avatar, status or place, so Ana's list also shows a friend with nothing but a
        // name.
        const QString mia = m_backend.addUser({.email = "mia@example.com", .name = "Mia"});
        const QString bo = m_backend.addUser({.email = "bo@example.com",
                                              .name = "Bo Ferreira",
                                              .avatar = "broken.png",
                                              .place = placeJson("Lisbon", "Europe/Lisbon")});
        // These bytes do not decode as an image in spite of the name, so Bo's request is drawn
        // with an avatar that cannot load.
        m_backend.setFile(bo, "broken.png", "not a picture");
        const QString zed = m_backend.addUser({.email = "zed@example.com", .name = "Zed Okafor"});
        // Sam and Samira are there for the search in signedIn(): Samira's full address finds her,
        // while Sam's address cut short must find nobody.
        m_backend.addUser({.email = "sam.r@example.com", .name = "Sam Rivera"});
        m_backend.addUser(
            {.email = "samira@example.com", .name = "Samira Haddad", .avatar = "samira.png"});
        // The arguments are sender, receiver and state. Ana ends up with two friends, Ravi who
        // asked her and Mia whom she asked, so both directions are covered; Bo's request comes in
        // to her and the one to Zed goes out.
        m_backend.addFriendRequest(ravi, ana, "approved");
        m_backend.addFriendRequest(ana, mia, "approved");
        m_backend.addFriendRequest(bo, ana);
        m_backend.addFriendRequest(ana, zed);

        // Someone whose friends have hostile names, statuses and places.
        const QString host =
            m_backend.addUser({.email = "host@example.com", .name = "<b>Host</b>"});
        // Markup that would load a picture over the network or from disk, direction and zero-width
        // characters, a line break, and 400 wide letters without a place to wrap.
        const QStringList hostile = {
            "<b>x</b><img src='http://127.0.0.1:9/t.png'>",
            "<img src='file:///etc/passwd'>",
            QString::fromUtf8("\u202Eevil\u200Bname\u202C"),
            QString::fromUtf8("Пётр <i>Чайковский</i>\nline two"),
            QString(400, QChar('W')),
        };
        // The shifted indexes put every string once in each of the three fields. For i = 4 the
        // name is entry 4, the status entry 0 and the place name entry 1.
        for (int i = 0; i < hostile.size(); ++i) {
            const QString id = m_backend.addUser(
                {.email = QStringLiteral("hostile%1@example.com").arg(i),
                 .name = hostile[i],
                 .status = hostile[(i + 1) % hostile.size()],
                 .place = placeJson(hostile[(i + 2) % hostile.size()], "Asia/Kathmandu")});
            // Entries 0 to 2 become friends, 3 and 4 stay requests, so both kinds of card get
            // hostile text.
            m_backend.addFriendRequest(id, host, i < 3 ? "approved" : "requested");
        }
        // A friend whose place is JSON nested 95 levels deep, and right-to-left names: one
        // with an override meant to turn "exe.evil" around, one Hebrew.
        QJsonValue deep = 1;
        // Each pass wraps the value in one more object. The result has neither a name nor a
        // timezone key at its top.
        for (int i = 0; i < 95; ++i)
            deep = QJsonObject{{"a", deep}};
        const QString deepFriend = m_backend.addUser({.email = "deep@example.com",
                                                      .name = "Dee Deep",
                                                      .status = "My place is a maze",
                                                      .place = deep});
        m_backend.addFriendRequest(deepFriend, host, "approved");
        const QString rtl = m_backend.addUser({.email = "rtl@example.com",
                                               .name = QString::fromUtf8("\u202Eexe.evil"),
                                               .status = QString::fromUtf8("before \u202Eafter"),
                                               .place = placeJson("Tel Aviv", "Asia/Jerusalem")});
        m_backend.addFriendRequest(rtl, host, "approved");
        const QString hebrew = m_backend.addUser({.email = "he@example.com",
                                                  .name = QString::fromUtf8("מיכל כהן (Michal)"),
                                                  .status = QString::fromUtf8("שלום, back at 5")});
        m_backend.addFriendRequest(hebrew, host, "approved");
        // Someone asking who has not published a place: the time shown is marked UTC.
        const QString nomad = m_backend.addUser({.email = "nomad@example.com", .name = "Nomad"});
        // With no state given the request stays pending, as Bo's to Ana does.
        m_backend.addFriendRequest(nomad, host);
    }

    void hostileNames_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    // Signs in as the host user, whose friends and requests carry the difficult texts, and takes
    // the list at rest, scrolled, and after a failed load.
    void hostileNames() {
        QFETCH(bool, dark);
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show(dark));
        // The e-mail is enough because the user already exists. It has to be set before browse(),
        // which signs in as this user.
        m_backend.setBrowserUser({.email = "host@example.com"});
        person.click(person.item("signInButton"));
        QTRY_COMPARE(person.device.opened.size(), 1);
        QVERIFY(person.browse(person.device.opened.first()));
        // Three hostile friends plus Dee, the right-to-left name and the Hebrew one make six.
        QTRY_COMPARE(person.device.userBloc->friends().size(), 6);
        // Fewer than six are accepted because a ListView creates items just for the rows in or
        // near its viewport.
        QTRY_VERIFY(person.visibleItems("friendName").size() >= 5);
        const QString tag = dark ? "dark" : "light";
        shot(person, QStringLiteral("hostile-%1").arg(tag));
        // Scrolled: my card stays opaque over the rows going under it.
        QQuickItem *list = person.item("friendsFlickable");
        // The list's functions are reached by name through the meta-object, with the enum value
        // passed as a plain int.
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 3),
                                  Q_ARG(int, 0 /* ListView.Beginning */));
        shot(person, QStringLiteral("hostile-scrolled-%1").arg(tag));
        QQuickItem *backdrop = person.item("meCardBackdrop");
        QVERIFY(backdrop && backdrop->isVisible() && backdrop->opacity() == 1.0);
        // The item's opacity and the alpha of its colour are separate, and either one could let
        // the rows shine through, so both are checked.
        QCOMPARE(backdrop->property("color").value<QColor>().alpha(), 255);
        // A failed reload says so under my card, which does not cover it.
        QMetaObject::invokeMethod(list, "positionViewAtBeginning");
        // The failure has to be armed before refresh() sends its request.
        m_backend.failNext("/api/collections/friends_requests/records", 500);
        // Ten minutes between retries keeps the failure line on screen for the shots; a quick
        // retry could succeed and take it away.
        person.device.userBloc->setLoadRetryDelays(std::chrono::minutes(10),
                                                   std::chrono::minutes(10));
        person.device.userBloc->refresh();
        QTRY_VERIFY(person.item("loadFailure") && person.item("loadFailure")->isVisible());
        shot(person, QStringLiteral("hostile-load-failed-%1").arg(tag));
        QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, 1), Q_ARG(int, 0));
        shot(person, QStringLiteral("hostile-load-failed-scrolled-%1").arg(tag));
        // The failure line is never under my card, scrolled or not.
        QQuickItem *card = person.item("meCard");
        QQuickItem *failure = person.item("loadFailure");
        QVERIFY(failure->isVisible());
        // Both points are mapped to scene coordinates because the items have different parents:
        // the top of the line must be at or below the card's bottom edge.
        QVERIFY(failure->mapToScene({0, 0}).y() >= card->mapToScene({0, card->height()}).y());
        saveSheet(QStringLiteral("hostile-%1").arg(tag));
    }

    // Takes the signed-out screen, the wait for the browser and the screen without a server, in
    // both themes, with a fresh person for each theme.
    void signedOut() {
        for (const bool dark : {false, true}) {
            ScreenPerson person(m_backend, m_now);
            QVERIFY(person.show(dark));
            QVERIFY(person.item("signInButton"));
            shot(person, QStringLiteral("signed-out-%1").arg(dark ? "dark" : "light"));

            // Waiting for the browser, with "Cancel".
            person.click(person.item("signInButton"));
            QTRY_COMPARE(person.device.opened.size(), 1);
            QTRY_VERIFY(person.item("cancelSignIn")->isVisible());
            shot(person, QStringLiteral("signing-in-%1").arg(dark ? "dark" : "light"));
            person.click(person.item("cancelSignIn"));

            // An empty address makes a device without a server. The screen gets plain pointers to
            // its blocs and does not own them, so the device has to live until the shot is taken.
            FriendsDevice none(QString(), std::make_shared<MemoryKeyring>());
            // Both blocs are swapped, so that the screen does not mix the state of two devices.
            person.view.rootObject()->setProperty(
                "backendBloc", QVariant::fromValue<QObject *>(none.backendBloc.get()));
            person.view.rootObject()->setProperty(
                "authBloc", QVariant::fromValue<QObject *>(none.authBloc.get()));
            QVERIFY(!person.item("signInButton"));
            shot(person, QStringLiteral("no-backend-%1").arg(dark ? "dark" : "light"));
        }
        saveSheet("signed-out");
    }

    // No server, or one refused, in both languages: what is needed and the field for the
    // server's address, also with the words for an address that was not kept.
    void noBackend() {
        // The language is the outer loop, so one set of catalogues serves both themes and is
        // removed before the next language.
        for (const QString language : {QStringLiteral("en"), QStringLiteral("ru")}) {
            Russian russian(language == QLatin1String("ru"));
            QVERIFY(russian.loaded());
            for (const bool dark : {false, true}) {
                const QString tag = language + (dark ? "-dark" : "-light");
                ScreenPerson person(m_backend, m_now);
                QVERIFY(person.show(dark));
                FriendsDevice none(QString(), std::make_shared<MemoryKeyring>());
                person.view.rootObject()->setProperty(
                    "backendBloc", QVariant::fromValue<QObject *>(none.backendBloc.get()));
                person.view.rootObject()->setProperty(
                    "authBloc", QVariant::fromValue<QObject *>(none.authBloc.get()));
                QVERIFY(person.item("serverAddressField"));
                shot(person, QStringLiteral("no-backend-") + tag);
                // An address whose server does not answer: said under the field.
                QTcpServer closed;
                // Port 0 lets the system pick a free port. Closing the listener at once leaves a
                // port number where, in all likelihood, nothing answers.
                QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
                const quint16 port = closed.serverPort();
                closed.close();
                // Filling the field puts the address in the picture; the attempt itself is started
                // by the direct call to the bloc below.
                person.item("serverAddressField")
                    ->setProperty("text", QStringLiteral("http://127.0.0.1:%1").arg(port));
                none.backendBloc->setAddress(QStringLiteral("http://127.0.0.1:%1").arg(port));
                QTRY_VERIFY(person.item("serverAddressError")->isVisible());
                shot(person, QStringLiteral("server-address-error-") + tag);
                // A third device, whose address is turned down: the screen must show the refused
                // address instead of the error for a server that does not answer.
                FriendsDevice refused(QStringLiteral("http://pb.example.org"),
                                      std::make_shared<MemoryKeyring>());
                person.view.rootObject()->setProperty(
                    "backendBloc", QVariant::fromValue<QObject *>(refused.backendBloc.get()));
                person.view.rootObject()->setProperty(
                    "authBloc", QVariant::fromValue<QObject *>(refused.authBloc.get()));
                QTRY_VERIFY(person.item("refusedAddress")->isVisible());
                shot(person, QStringLiteral("refused-backend-") + tag);
            }
        }
        saveSheet("no-backend");
    }

    // A first sign-in waiting for "Continue", and a server with further providers, in both
    // languages and themes.
    void confirmAndProviders() {
        // A server of its own, so that the extra providers do not appear on the sign-in screens of
        // the other slots.
        FakePocketBase several;
        QVERIFY(several.start());
        several.setNow(m_now);
        several.setOAuthProviders(
            {{"google", "Google"}, {"github", "GitHub"}, {"oidc", "Acme Single Sign-On"}});
        several.addUser({.email = "ana.lindqvist@example.com", .name = "Ana Lindqvist"});
        for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru")}) {
            Russian russian(language == QLatin1String("ru"));
            QVERIFY(russian.loaded());
            for (const bool dark : {false, true}) {
                const QString tag = language + (dark ? "-dark" : "-light");
                ScreenPerson person(several, m_now);
                // With this off the device does not confirm the account by itself, and the sign-in
                // stops at the step this slot is to show.
                person.device.confirmAccounts = false;
                QVERIFY(person.show(dark));
                // The provider list comes from the server, so its button is waited for before the
                // shot.
                QTRY_VERIFY(person.item("signInWith_oidc"));
                shot(person, QStringLiteral("providers-") + tag);
                person.click(person.item("signInButton"));
                QTRY_COMPARE(person.device.opened.size(), 1);
                several.setBrowserUser({.email = "ana.lindqvist@example.com"});
                QVERIFY(person.browse(person.device.opened.first()));
                // The sign-in is left unfinished here; the next pass starts with a new person.
                QTRY_VERIFY(person.item("confirmName") && person.item("confirmName")->isVisible());
                shot(person, QStringLiteral("confirm-account-") + tag);
            }
        }
        saveSheet("confirm-and-providers");
    }

    void signedIn_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<bool>("dark");
        // Qt Test stores the literal as a QString, which matches the column type. The values must
        // follow the order of the columns.
        QTest::newRow("en-light") << "en" << false;
        QTest::newRow("en-dark") << "en" << true;
        QTest::newRow("ru-light") << "ru" << false;
        QTest::newRow("ru-dark") << "ru" << true;
    }
    // Takes Ana through the signed-in screens. The four rows share the backend and the clock
    // format, so what is changed on the way is set back: the mode to 24 hours, the friend kept by
    // "No", the status restored at the end.
    void signedIn() {
        QFETCH(QString, language);
        QFETCH(bool, dark);
        const QString tag = language + (dark ? "-dark" : "-light");
        Russian russian(language == "ru");
        QVERIFY(russian.loaded());

        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show(dark));
        m_backend.setBrowserUser({.email = "ana@example.com"});
        person.click(person.item("signInButton"));
        QTRY_COMPARE(person.device.opened.size(), 1);
        QVERIFY(person.browse(person.device.opened.first()));
        QTRY_VERIFY(person.device.authBloc->signedIn());
        // Ravi and Mia; the next lines expect Bo's incoming request and the outgoing one to Zed.
        QTRY_COMPARE(person.device.userBloc->friends().size(), 2);
        QTRY_COMPARE(person.device.userBloc->requests().size(), 1);
        QTRY_COMPARE(person.device.userBloc->myRequests().size(), 1);
        QTRY_COMPARE(person.visibleItems("friendName").size(), 2);
        QTest::qWait(500); // avatars arrive
        shot(person, "friends-" + tag);

        // The menu of my card.
        QQuickItem *screen = person.item("meCard");
        QVERIFY(screen);
        // The card hands out its menu button as a property, so it needs no object name of its own.
        auto *actions = qvariant_cast<QQuickItem *>(screen->property("actions"));
        person.click(actions);
        shot(person, "menu-" + tag);
        // Closes the menu, which would otherwise lie over the next shot and take its clicks.
        QTest::keyClick(&person.view, Qt::Key_Escape);

        // The status field's text menu, by right click.
        QQuickItem *status = person.item("statusField");
        QVERIFY(status);
        // mouseClick() wants window coordinates, hence mapToScene(); the point is 10 pixels in
        // from the left edge at half height.
        QTest::mouseClick(&person.view, Qt::RightButton, {},
                          status->mapToScene(QPointF(10, status->height() / 2)).toPoint());
        // The loader has no item until the menu is created, so a non-null item means that it is
        // there.
        QTRY_VERIFY(person.item("statusTextMenuLoader")->property("item").value<QObject *>());
        shot(person, "status-menu-" + tag);
        QTest::keyClick(&person.view, Qt::Key_Escape);

        // The friends' clocks in the 12-hour form, with a friend card's menu open.
        ClockFormat::instance().setMode(QStringLiteral("12h"));
        QQuickItem *card = nullptr;
        // Climbs from each visible time to the nearest ancestor with a menu property. The last
        // time's card is the one kept; a climb that passes the root leaves null, which the check
        // below catches.
        for (QQuickItem *time : person.visibleItems("friendTime"))
            for (card = time; card && !card->property("menu").isValid();)
                card = card->parentItem();
        QVERIFY(card);
        QTest::qWait(400);
        QTest::mouseClick(&person.view, Qt::RightButton, {},
                          card->mapToScene(QPointF(card->width() / 2, 20)).toPoint());
        QTRY_VERIFY(person.item("copyTimeItem") && person.item("copyTimeItem")->isVisible());
        shot(person, "friend-menu-12h-" + tag);
        QTest::keyClick(&person.view, Qt::Key_Escape);
        // The clock format is one instance for the whole process, so the 12-hour form would carry
        // over into the next row's shots.
        ClockFormat::instance().setMode(QStringLiteral("24h"));

        // Deleting Ravi asks first.
        QCOMPARE(person.visibleItems("friendName").size(), 2);
        QQuickItem *entry = nullptr;
        // The list's own function gives the item of the first row; its row property holds the part
        // that slides open.
        QMetaObject::invokeMethod(person.item("friendsFlickable"), "itemAtIndex",
                                  Q_RETURN_ARG(QQuickItem *, entry), Q_ARG(int, 0));
        QVERIFY(entry);
        auto *row = entry->property("row").value<QQuickItem *>();
        QVERIFY(row);
        QMetaObject::invokeMethod(row, "open");
        QTest::qWait(250);
        // The argument goes as a QVariant because QML functions without declared parameter types
        // take variants.
        QMetaObject::invokeMethod(row, "confirmDelete", Q_ARG(QVariant, false));
        QTRY_VERIFY(person.item("confirmNo") && person.item("confirmNo")->isVisible());
        shot(person, "confirm-" + tag);
        person.click(person.item("confirmNo"));
        QMetaObject::invokeMethod(row, "close");
        // "No" must leave both friends in place, also for the rows that run after this one.
        QCOMPARE(person.device.userBloc->friends().size(), 2);

        // My requests.
        QQuickItem *authorized = person.root()->property("screen").value<QQuickItem *>();
        // The functions that open the sheets belong to the page now shown, reached from the root
        // through screen and then current.
        authorized = authorized->property("current").value<QQuickItem *>();
        QMetaObject::invokeMethod(authorized, "openMyRequests");
        QTRY_VERIFY(person.sheet());
        shot(person, "my-requests-" + tag);
        QMetaObject::invokeMethod(person.sheet()->property("modal").value<QObject *>(), "close",
                                  Q_ARG(QVariant, QVariant()));
        // The sheet has to be gone first, or the wait after openSearch() could be met by the old
        // one.
        QTRY_VERIFY(!person.sheet());

        // The search, with results and with none.
        QMetaObject::invokeMethod(authorized, "openSearch");
        QTRY_VERIFY(person.sheet());
        QQuickItem *input = person.item("searchInput");
        QVERIFY(input);
        input->setProperty("text", "samira@example.com");
        // First the bloc's result, then the drawn button: the items can follow the data a little
        // later.
        QTRY_COMPARE(person.device.searchBloc->results().size(), 1);
        QTRY_COMPARE(person.visibleItems("addButton").size(), 1);
        QTest::qWait(400);
        shot(person, "search-" + tag);
        // Sam's address without its ending. An empty result shows that part of an address does not
        // find a person.
        input->setProperty("text", "sam.r@example");
        QTRY_VERIFY(person.item("noResults")->isVisible());
        shot(person, "search-none-" + tag);
        QMetaObject::invokeMethod(person.sheet()->property("modal").value<QObject *>(), "close",
                                  Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(!person.sheet());

        // A status typed while the server is away, then replaced by a newer one set elsewhere.
        UserBloc &bloc = *person.device.userBloc;
        // Short delays let the bloc try again soon after the server is back, instead of holding up
        // the test.
        bloc.setStatusRetryDelays(std::chrono::milliseconds(100), std::chrono::milliseconds(200));
        const QString ana = m_backend.userIdByEmail("ana@example.com").value_or(QString());
        // Kept so that the status can be put back for the next row.
        const QJsonValue before = m_backend.record("users", ana).value("status");
        // The device goes on using the address it was given, so the server has to come back on the
        // same port.
        const quint16 port = m_backend.port();
        m_backend.stop();
        bloc.setStatus(QStringLiteral("Typed on the train"));
        QTRY_VERIFY(bloc.statusNotSaved());
        shot(person, "status-not-saved-" + tag);
        // The record is changed while the server is stopped, so the first retry already meets the
        // newer status and the typed one has to give way.
        m_backend.patchRecord("users", ana, {{"status", "Set on the phone"}});
        QVERIFY(m_backend.start(port));
        // Allows ten seconds rather than the default five, as the restart and a retry both have to
        // happen first.
        QTRY_VERIFY_WITH_TIMEOUT(bloc.statusReplaced(), 10000);
        shot(person, "status-replaced-" + tag);
        // Without this the later rows would show "Set on the phone" in their pictures.
        m_backend.patchRecord("users", ana, {{"status", before}});

        saveSheet(tag);
    }
};

// The helper is given the test class as a type rather than an object. The string is the virtual
// screen's width, height and colour depth.
int main(int argc, char *argv[]) {
    return hourlune::test::runUnderXvfb<TestUserUiRender>(argc, argv, "1280x1024x24");
}

#include "test_user_ui_render.moc"
