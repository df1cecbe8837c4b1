// Sign-in as a person does it, with window events over the loopback PocketBase: the browser is
// sent to the app's one-time address, and a first sign-in to an account shows whom it signed in
// as and shares nothing (no place, no status) until "Continue"; "Not me" signs out and forgets
// the token. Accounts confirmed before are remembered, as digests. Without a server the tab
// offers the "Server address" field: an address is checked against its server before it is kept
// (errors in words), takes effect at once (the old server's sign-in is cleared), and the server's
// further providers get their own buttons.
#include "screen_host.h"

#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/storage/known_accounts.h"
#include "shared/domain/entities/timezone.h"
#include "support/await.h"

#include "features/config/backend_address.h"
#include "features/user/data/repositories/server_check.h"

#include <QAccessible>
#include <QHttpServer>
#include <QHttpServerResponse>
#include <QSettings>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

// The app's QML module is linked in statically. This reference keeps its plugin in the binary, and
// without it the module's types would not be found when a screen is loaded.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

// Qt Test runs the private slots in the order they are declared, on this one object, so the
// servers and the preferences directory below are shared by all tests. Accounts and logged
// requests in m_backend outlive a test. Tests that count requests therefore clear the log first,
// and tests that depend on saved preferences start with QSettings().clear(). To judge what the app
// did, the tests look at the screen, the blocs, the keyring and the servers' request logs.
class TestUserUiSignIn : public QObject {
    Q_OBJECT

private:
    // Holds the INI files behind every default QSettings object, so a run does not touch the
    // preferences of whoever starts it. It is removed together with the test object.
    QTemporaryDir m_settingsDir;
    FakePocketBase m_backend;
    // Fixed time for servers and devices, given in UTC: 09:00 here is 10:00 in Berlin, the local
    // zone set in initTestCase().
    const QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    // Record id of Mira's account on m_backend, as returned by addUser(). It is what the known
    // accounts are looked up by.
    QString m_me;
    FakePocketBase m_noSignIn; // offers no OAuth2 provider
    QTcpServer m_closed;       // a port nobody answers on once closed
    quint16 m_closedPort = 0;
    QHttpServer m_otherServer; // a web server that is not PocketBase
    quint16 m_otherServerPort = 0;

    // Presses "Login by google" and completes the provider page as `user`, through the address
    // the app handed to the browser.
    void signInThroughBrowser(ScreenPerson &person, const FakeUser &user) {
        // The list of opened addresses grows over a test, so the wait is for one more than before:
        // a second sign-in on the same device waits for 2. A failed check in this helper returns
        // from the helper alone, and the calling test goes on with the failure recorded.
        const auto before = person.device.opened.size();
        QQuickItem *button = person.item("signInButton");
        QVERIFY(button && button->isVisible());
        person.click(button);
        QTRY_COMPARE(person.device.opened.size(), before + 1);
        const QUrl opened = person.device.opened.last();
        QCOMPARE(opened.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!opened.hasQuery()); // no state, no PKCE challenge
        // Must be set before the address is visited, since the visit completes the provider page
        // as this user. The email is what ties the visitor to an account made with addUser():
        // callers pass just the email, yet the screen shows the stored name.
        m_backend.setBrowserUser(user);
        QVERIFY(person.browse(opened));
    }

    // Counts the updates of user records in the server's log since the last clearRequests().
    // Sign-in traffic uses other paths or methods and does not count, so 0 means that no place or
    // status was shared.
    int published() const {
        int n = 0;
        for (const auto &r : m_backend.requests())
            n += r.method == "PATCH" && r.path.startsWith("/api/collections/users/records/");
        return n;
    }

    // Given to a device as its current place so that there is something to publish. Without it, a
    // count of 0 before "Continue" would prove nothing.
    static Place berlin() {
        return Place(QStringLiteral("berlin"), QStringLiteral("Berlin"),
                     LocationAddress{QStringLiteral("Berlin"), QStringLiteral("Germany"),
                                     QStringLiteral("Germany")},
                     Timezone(QStringLiteral("Europe/Berlin")), LocationPoint{52.52, 13.40});
    }

private Q_SLOTS:
    void initTestCase() {
        // Both calls come before the first QSettings object is made. The default format has to be
        // INI because the path below is set for INI files; a native-format store would ignore it.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        // Pins the local zone so that results do not depend on the machine's own setting.
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        QVERIFY(m_backend.start());
        m_backend.setNow(m_now);
        m_me = m_backend.addUser({.email = "me@example.com", .name = "Mira Example"});
        QVERIFY(m_noSignIn.start());
        m_noSignIn.setOAuthProviders({});
        // Port 0 lets the system pick a free port. The number is copied before close(), because a
        // server that no longer listens reports port 0.
        QVERIFY(m_closed.listen(QHostAddress::LocalHost, 0));
        m_closedPort = m_closed.serverPort();
        m_closed.close();
        // Answers any path with a 404 and an HTML page. The server can thus be reached but does
        // not speak the expected API, which must give a different message from a port where nobody
        // answers.
        m_otherServer.route("/<arg>", [](const QUrl &) {
            return QHttpServerResponse("text/html", "<html>hello</html>",
                                       QHttpServerResponse::StatusCode::NotFound);
        });
        // listen() returns the port it was given, or 0 when it failed.
        m_otherServerPort = m_otherServer.listen(QHostAddress::LocalHost, 0);
        QVERIFY(m_otherServerPort != 0);
    }

    void firstSignInWaitsForContinue() {
        ScreenPerson person(m_backend, m_now);
        // Turned off so that the question really appears and the test answers it. This and the two
        // settings below are made before show(), so they hold from the first frame.
        person.device.confirmAccounts = false;
        person.device.handOff = true;
        person.device.places.current = berlin();
        QVERIFY(person.show());
        m_backend.clearRequests();
        signInThroughBrowser(person, {.email = "me@example.com"});

        QTRY_VERIFY(person.device.authBloc->confirming());
        QQuickItem *name = person.item("confirmName");
        QTRY_VERIFY(name && name->isVisible());
        QCOMPARE(name->property("text").toString(), QStringLiteral("Mira Example"));
        QCOMPARE(person.item("confirmEmail")->property("text").toString(),
                 QStringLiteral("me@example.com"));
        QVERIFY(!person.device.authBloc->signedIn());
        // That something does not happen cannot be polled for, so a stray update gets 300 ms to
        // arrive before the count is taken.
        QTest::qWait(300);
        QCOMPARE(published(), 0);
        QVERIFY(!person.device.userBloc->state().userData);

        // Keyboard: the focused button is "Continue".
        QQuickItem *proceed = person.item("continueButton");
        QVERIFY(proceed && proceed->isVisible());
        // An item gets active focus only in an active window, and the key press below goes to
        // whichever item has it. The focus is therefore awaited before Space is sent.
        QVERIFY(person.activate());
        QTRY_VERIFY(proceed->hasActiveFocus());
        QTest::keyClick(&person.view, Qt::Key_Space);
        QTRY_VERIFY(person.device.authBloc->signedIn());
        QTRY_VERIFY(published() >= 1); // the place goes out now
        QTRY_VERIFY(person.visibleItems("confirmName").isEmpty());

        // The same account again: no question.
        person.device.authBloc->logout();
        QTRY_VERIFY(!person.device.authBloc->signedIn());
        QTRY_VERIFY(person.item("signInButton"));
        // Signing out leaves the account confirmed. As seen above, signedIn() is false while the
        // question is open, so the wait below would time out if it were asked again.
        signInThroughBrowser(person, {.email = "me@example.com"});
        QTRY_VERIFY(person.device.authBloc->signedIn());
        QVERIFY(!person.device.authBloc->confirming());
    }

    // A screen reader's press on "Login by google" starts one sign-in, and on "Cancel" ends it.
    void accessiblePressSignsInOnce() {
        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        QTRY_VERIFY(person.item("signInButton"));
        // Goes through the accessibility interface and not through a mouse event, so it covers the
        // press action that assistive tools call.
        QAccessibleInterface *signIn =
            QAccessible::queryAccessibleInterface(person.item("signInButton"));
        QVERIFY(signIn && signIn->actionInterface());
        signIn->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QTRY_COMPARE(person.device.opened.size(), 1);
        // Leaves time for a second browser launch, in case one press were handled twice. The two
        // counts below then check both ends: one address opened by the app and one sign-in pending
        // at the server.
        QTest::qWait(200);
        QCOMPARE(person.device.opened.size(), 1);
        QCOMPARE(m_backend.pendingOAuthStates().size(), 1);
        QTRY_VERIFY(person.item("cancelSignIn") && person.item("cancelSignIn")->isVisible());
        QAccessibleInterface *cancel =
            QAccessible::queryAccessibleInterface(person.item("cancelSignIn"));
        QVERIFY(cancel && cancel->actionInterface());
        cancel->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // Checks for visible items, because a hidden button may still be found by name.
        QTRY_VERIFY(person.visibleItems("cancelSignIn").isEmpty());
        QTRY_VERIFY(person.item("signInButton"));
        QVERIFY(!person.device.authBloc->signedIn());
    }

    void notMeSignsOutAndForgetsTheToken() {
        // An account that no earlier test has confirmed, so the question is sure to come. Mira's
        // was confirmed in the first test.
        const QString other = m_backend.addUser({.email = "eve@example.com", .name = "Eve"});
        ScreenPerson person(m_backend, m_now);
        person.device.confirmAccounts = false;
        person.device.handOff = true;
        person.device.places.current = berlin();
        QVERIFY(person.show());
        m_backend.clearRequests();
        signInThroughBrowser(person, {.email = "eve@example.com"});
        QTRY_VERIFY(person.device.authBloc->confirming());
        // The sign-in is already in the keyring while the question is open. "Not me" therefore has
        // to erase it there, as well as from the client in memory, and both are checked below.
        QTRY_VERIFY(!person.keyring->entries.isEmpty());

        QQuickItem *notMe = person.item("notMeButton");
        QTRY_VERIFY(notMe && notMe->isVisible());
        person.click(notMe);
        QTRY_VERIFY(!person.device.authBloc->confirming());
        QVERIFY(!person.device.authBloc->signedIn());
        QTRY_VERIFY(person.item("signInButton") && person.item("signInButton")->isVisible());
        QTRY_VERIFY(person.keyring->entries.isEmpty());
        auto *client = test::await(person.device.pocketBase->pb());
        QVERIFY(client->authStore().token().isEmpty());
        QTest::qWait(200);
        QCOMPARE(published(), 0);
        // A refused account is not remembered, so signing in to it again would ask again.
        QVERIFY(!person.device.knownAccounts->contains(m_backend.baseUrlText(), other));
    }

    // A token kept by an earlier run: taken as it is on a device that never asked anyone (it
    // was signed in before confirmations existed), asked again once the device asks.
    void keptSignInIsConfirmedOnlyWhenKnown_data() {
        // inUse says whether the device has begun to ask, known whether this account was
        // confirmed, and signedIn is the expected result; where it is false, the bloc must be
        // confirming instead. An unknown account is thus accepted when inUse is false and
        // questioned when it is true.
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("known");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("from before confirmations") << false << false << true;
        QTest::newRow("confirmed before") << true << true << true;
        QTest::newRow("never confirmed") << true << false << false;
    }
    void keptSignInIsConfirmedOnlyWhenKnown() {
        QFETCH(bool, inUse);
        QFETCH(bool, known);
        QFETCH(bool, signedIn);
        // Runs for each row, so that the mark or the account stored by one row does not decide the
        // next.
        QSettings().clear();
        // Shared by the device in the block below and the repository after it: it carries the
        // token from the first run to the second.
        auto keyring = std::make_shared<MemoryKeyring>();
        {
            FriendsDevice first(m_backend.baseUrlText(), keyring, UserBloc::kStatusDebounce,
                                SearchUsersBloc::kSearchDebounce, UserBloc::kLoadDeadline,
                                [this] { return m_backend.now(); });
            first.authBloc->loginByGoogle();
            QTRY_COMPARE(first.opened.size(), 1);
            m_backend.setBrowserUser({.email = "me@example.com"});
            // Stands in for the browser. The reply is held until the sign-in is through, because
            // destroying it would abort the request, and it is declared after the manager so that
            // it is destroyed first.
            QNetworkAccessManager nam;
            std::unique_ptr<QNetworkReply> page(
                nam.get(QNetworkRequest(QUrl::fromEncoded(first.opened.first().toEncoded()))));
            QTRY_VERIFY(first.authBloc->signedIn());
            // Waits for outstanding writes, so the token has reached the keyring before this
            // device is destroyed.
            test::await(first.pocketBase->flush());
        }
        // Written before the second run starts, because the AuthBloc below decides from these
        // preferences what to do with the kept token.
        SettingsKnownAccounts accounts;
        if (inUse)
            accounts.markInUse();
        if (known)
            accounts.remember(m_backend.baseUrlText(), m_me);

        PocketBaseOptions options;
        options.baseUrl = m_backend.baseUrlText();
        options.keyring = keyring;
        options.useBuildBaseUrl = false;
        options.clock = [this] { return m_backend.now(); };
        PocketBaseRepository pocketBase(options);
        // The browser opener does nothing: this run signs in from the keyring and needs no page.
        PocketBaseAuthRepository auth(pocketBase, [](const QUrl &) {});
        AuthBloc bloc(auth, pocketBase); // the user's preferences
        // Waits for either outcome, so a wrong one fails at once in the comparison below and not
        // by a timeout.
        QTRY_VERIFY(bloc.signedIn() || bloc.confirming());
        QCOMPARE(bloc.signedIn(), signedIn);
        QCOMPARE(bloc.confirming(), !signedIn);
        // Kept as digests only: nothing in the preferences names the account.
        QSettings settings;
        // Brings pending changes to disk, since the file is then read as raw bytes and not through
        // QSettings.
        settings.sync();
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains(m_me.toUtf8()));
        QVERIFY(!text.contains("me@example.com"));
        // Also shows that accepting a sign-in records it: in the first row the account was not
        // remembered beforehand, yet it is known afterwards. In the last row it stays unknown
        // while the question is open.
        QCOMPARE(SettingsKnownAccounts().contains(m_backend.baseUrlText(), m_me), signedIn);
        bloc.close();
    }

    void serverAddressProblemsInWords_data() {
        // An empty problem means the address is accepted. Qt Test calls this after initTestCase(),
        // so the servers' addresses and ports are already known here.
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("problem");
        QTest::newRow("fine") << m_backend.baseUrlText() << QString();
        QTest::newRow("fine, trailing slash") << m_backend.baseUrlText() + "/" << QString();
        // Plain http is refused for this host but accepted in the first row, where the server is
        // on the loopback address.
        QTest::newRow("plain http elsewhere")
            << "http://pb.example.org" << QString::fromLatin1(server_check::kRefused);
        QTest::newRow("no scheme")
            << "pb.example.org" << QString::fromLatin1(server_check::kRefused);
        QTest::newRow("a query") << m_backend.baseUrlText() + "?x=1"
                                 << QString::fromLatin1(server_check::kRefused);
        QTest::newRow("credentials")
            << "https://u:p@pb.example.org" << QString::fromLatin1(server_check::kRefused);
        QTest::newRow("nobody listens") << QStringLiteral("http://127.0.0.1:%1").arg(m_closedPort)
                                        << QString::fromLatin1(server_check::kUnreachable);
        QTest::newRow("another kind of server")
            << QStringLiteral("http://127.0.0.1:%1").arg(m_otherServerPort)
            << QString::fromLatin1(server_check::kNotHourlune);
        // A working PocketBase, but with an empty provider list, so nobody could sign in there.
        QTest::newRow("no sign-in offered")
            << m_noSignIn.baseUrlText() << QString::fromLatin1(server_check::kNoSignIn);
    }
    void serverAddressProblemsInWords() {
        QFETCH(QString, address);
        QFETCH(QString, problem);
        QCOMPARE(test::await(serverAddressProblem(address)), problem);
    }

    void serverSetInTheAppTakesEffectAtOnce() {
        // Removes any server address kept earlier; the field must start out empty.
        QSettings().clear();
        // Declared before the devices, so it is still running while they are taken down.
        FakePocketBase second;
        QVERIFY(second.start());
        second.setNow(m_now);
        second.setOAuthProviders({{"google", "Google"}, {"github", "GitHub"}});
        const QString secondMe = second.addUser({.email = "me@example.com", .name = "Mira"});

        ScreenPerson person(m_backend, m_now);
        QVERIFY(person.show());
        auto keyring = std::make_shared<MemoryKeyring>();
        // A second device, with no server address. The two property changes below put its blocs
        // behind the screen that `person` operates, so from here on the checks read `device` and
        // not person.device.
        FriendsDevice device(QString(), keyring, std::chrono::milliseconds(50),
                             std::chrono::milliseconds(50), UserBloc::kLoadDeadline,
                             [this] { return m_backend.now(); });
        person.view.rootObject()->setProperty(
            "backendBloc", QVariant::fromValue<QObject *>(device.backendBloc.get()));
        person.view.rootObject()->setProperty(
            "authBloc", QVariant::fromValue<QObject *>(device.authBloc.get()));
        QTRY_VERIFY(person.item("serverAddressField"));
        QVERIFY(!person.item("signInButton"));
        QCOMPARE(person.item("noBackendMessage")->property("text").toString(),
                 QStringLiteral("Friends need a Hourlune server."));

        // A typo first: said in words, nothing kept.
        QQuickItem *field =
            person.item("serverAddressField")->property("field").value<QQuickItem *>();
        person.click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        QCOMPARE(field->property("text").toString(), QString()); // nothing set yet
        typeText(&person.view, QStringLiteral("http://127.0.0.1:%1").arg(m_closedPort));
        QTest::keyClick(&person.view, Qt::Key_Return);
        QQuickItem *error = person.item("serverAddressError");
        QTRY_VERIFY(error->isVisible());
        QCOMPARE(error->property("text").toString(),
                 QString::fromLatin1(server_check::kUnreachable));
        QVERIFY(userBackendAddress().isEmpty());
        QVERIFY(!device.authBloc->backendConfigured());

        // The right one, by the button.
        QTest::keySequence(&person.view, QKeySequence::SelectAll);
        typeText(&person.view, m_backend.baseUrlText());
        person.click(person.item("serverAddressConnect"));
        QTRY_VERIFY(person.item("signInButton") && person.item("signInButton")->isVisible());
        // Checks three layers: the address is stored in the preferences, the blocs have switched
        // to it without a restart, and its source is reported as the user's own setting.
        QCOMPARE(userBackendAddress(), m_backend.baseUrlText());
        QVERIFY(device.authBloc->backendConfigured());
        QVERIFY(device.backendBloc->connected());
        QCOMPARE(backendAddress().source, BackendAddress::Source::User);
        QVERIFY(!person.item("signInWith_github")); // this server offers Google only

        person.click(person.item("signInButton"));
        QTRY_COMPARE(device.opened.size(), 1);
        m_backend.setBrowserUser({.email = "me@example.com"});
        QVERIFY(person.browse(device.opened.last()));
        QTRY_VERIFY(device.authBloc->signedIn());
        // The keyring is written asynchronously, so its contents are checked after the outstanding
        // work is done. The same holds for the removal further down.
        test::await(device.pocketBase->flush());
        QVERIFY(keyring->entries.contains(QStringLiteral("token")));
        const QString firstToken = device.authBloc->state().token;

        // Another server (the Settings row sends the same): signed out of the first, whose
        // token is gone, and the second's providers are offered.
        device.backendBloc->setAddress(second.baseUrlText());
        QTRY_VERIFY(!device.authBloc->signedIn());
        QTRY_COMPARE(device.backendBloc->address(), second.baseUrlText());
        test::await(device.pocketBase->flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        // Fetched after the change of address, so this is the client now in use: it must point to
        // the second server and hold no token.
        auto *client = test::await(device.pocketBase->pb());
        QCOMPARE(client->baseUrl(), second.baseUrlText());
        QVERIFY(client->authStore().token().isEmpty());
        QTRY_VERIFY(person.item("signInWith_github") &&
                    person.item("signInWith_github")->isVisible());
        QCOMPARE(person.item("signInWith_github")->property("text").toString(),
                 QStringLiteral("Login by GitHub"));

        // Emptied after the sign-out and before the new sign-in, so that the count of 0 at the end
        // covers the whole sign-in to the second server.
        m_backend.clearRequests();
        person.click(person.item("signInWith_github"));
        QTRY_COMPARE(device.opened.size(), 2);
        second.setBrowserUser({.email = "me@example.com"});
        QVERIFY(person.browse(device.opened.last()));
        QTRY_VERIFY(device.authBloc->signedIn());
        // Both servers have an account with this email, so the email could not tell them apart.
        // The record id inside the token can.
        QCOMPARE(tokenUserId(device.authBloc->state().token), secondMe);
        QVERIFY(device.authBloc->state().token != firstToken);
        // Looks in the second server's log for the exchange that names GitHub. Being signed in
        // would not prove it, since that server offers Google as well.
        bool viaGithub = false;
        for (const auto &r : second.requests())
            viaGithub |= r.path.endsWith("/auth-with-oauth2") && r.body.contains("\"github\"");
        QVERIFY(viaGithub);
        QTest::qWait(200);
        // Nothing more goes to the first server, not even the old sign-in.
        QCOMPARE(m_backend.requests().size(), 0);

        // An empty field brings the defaults back.
        device.backendBloc->setAddress(QString());
        QTRY_VERIFY(!device.authBloc->signedIn());
        QTRY_VERIFY(userBackendAddress().isEmpty());
        device.authBloc->close();
    }

    // The buttons under Google: the server's other providers in its order, named in its words
    // (cut to fit, the provider's name when it gave none); Google itself is never repeated.
    void furtherProvidersAsTheServerListsThem() {
        FakePocketBase server;
        QVERIFY(server.start());
        // Covers each case at once: Google in the middle of the list, a provider without a display
        // name, and one whose name is too long. Of the four, three remain.
        server.setOAuthProviders({{"gitlab", "GitLab"},
                                  {"google", "Google"},
                                  {"oidc", ""},
                                  {"oidc2", "An identity provider with a very long name"}});
        FriendsDevice device(server.baseUrlText(), std::make_shared<MemoryKeyring>());
        device.authBloc->refreshProviders();
        QTRY_COMPARE(device.authBloc->otherProviders().size(), 3);
        QStringList names, shown;
        for (const QVariant &entry : device.authBloc->otherProviders()) {
            names << entry.toMap().value("name").toString();
            shown << entry.toMap().value("displayName").toString();
        }
        QCOMPARE(names, QStringList({"gitlab", "oidc", "oidc2"}));
        QCOMPARE(shown[0], QStringLiteral("GitLab"));
        QCOMPARE(shown[1], QStringLiteral("oidc"));
        // The 42 characters of the long name are cut to 24, with the ellipsis counted: 23 from the
        // name and one for the sign.
        QCOMPARE(shown[2].size(), 24);
        QVERIFY(shown[2].endsWith(QChar(0x2026)));

        // Once the server has turned the others off, Google alone is offered.
        server.setOAuthProviders({});
        // The list is read again on request, and an empty answer must replace the three entries
        // from before.
        device.authBloc->refreshProviders();
        QTRY_VERIFY(device.authBloc->otherProviders().isEmpty());
    }
};

// Supplies main(), which creates the application object and runs the slots. The .moc include below
// is needed because a class with Q_OBJECT is defined in this .cpp and not in a header.
QTEST_MAIN(TestUserUiSignIn)
#include "test_user_ui_sign_in.moc"
