// Sign-in as a person does it, with window events over the loopback PocketBase: the browser is
// sent to the app's one-time address, and a first sign-in to an account shows whom it signed in
// as and shares nothing (no place, no status) until "Continue"; "Not me" signs out and forgets
// the token. Accounts confirmed before are remembered, as digests.
#include "screen_host.h"

#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/storage/known_accounts.h"
#include "shared/domain/entities/timezone.h"
#include "support/await.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;
using namespace hourlune::test;

class TestUserUiSignIn : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settingsDir;
    FakePocketBase m_backend;
    const QDateTime m_now = QDateTime(QDate(2026, 12, 15), QTime(9, 0), Qt::UTC);
    QString m_me;

    // Presses "Login by google" and completes the provider page as `user`, through the address
    // the app handed to the browser.
    void signInThroughBrowser(ScreenPerson &person, const FakeUser &user) {
        const auto before = person.device.opened.size();
        QQuickItem *button = person.item("signInButton");
        QVERIFY(button && button->isVisible());
        person.click(button);
        QTRY_COMPARE(person.device.opened.size(), before + 1);
        const QUrl opened = person.device.opened.last();
        QCOMPARE(opened.host(), QStringLiteral("127.0.0.1"));
        QVERIFY(!opened.hasQuery()); // no state, no PKCE challenge
        m_backend.setBrowserUser(user);
        QVERIFY(person.browse(opened));
    }

    int published() const {
        int n = 0;
        for (const auto &r : m_backend.requests())
            n += r.method == "PATCH" && r.path.startsWith("/api/collections/users/records/");
        return n;
    }

    static Place berlin() {
        return Place(QStringLiteral("berlin"), QStringLiteral("Berlin"),
                     LocationAddress{QStringLiteral("Berlin"), QStringLiteral("Germany"),
                                     QStringLiteral("Germany")},
                     Timezone(QStringLiteral("Europe/Berlin")), LocationPoint{52.52, 13.40});
    }

private Q_SLOTS:
    void initTestCase() {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        setLocalTimeZone(QTimeZone("Europe/Berlin"));
        QVERIFY(m_backend.start());
        m_backend.setNow(m_now);
        m_me = m_backend.addUser({.email = "me@example.com", .name = "Mira Example"});
    }

    void firstSignInWaitsForContinue() {
        ScreenPerson person(m_backend, m_now);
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
        QTest::qWait(300);
        QCOMPARE(published(), 0);
        QVERIFY(!person.device.userBloc->state().userData);

        // Keyboard: the focused button is "Continue".
        QQuickItem *proceed = person.item("continueButton");
        QVERIFY(proceed && proceed->isVisible());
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
        signInThroughBrowser(person, {.email = "me@example.com"});
        QTRY_VERIFY(person.device.authBloc->signedIn());
        QVERIFY(!person.device.authBloc->confirming());
    }

    void notMeSignsOutAndForgetsTheToken() {
        const QString other = m_backend.addUser({.email = "eve@example.com", .name = "Eve"});
        ScreenPerson person(m_backend, m_now);
        person.device.confirmAccounts = false;
        person.device.handOff = true;
        person.device.places.current = berlin();
        QVERIFY(person.show());
        m_backend.clearRequests();
        signInThroughBrowser(person, {.email = "eve@example.com"});
        QTRY_VERIFY(person.device.authBloc->confirming());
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
        QVERIFY(!person.device.knownAccounts->contains(m_backend.baseUrlText(), other));
    }

    // A token kept by an earlier run: taken as it is on a device that never asked anyone (it
    // was signed in before confirmations existed), asked again once the device asks.
    void keptSignInIsConfirmedOnlyWhenKnown_data() {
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
        QSettings().clear();
        auto keyring = std::make_shared<MemoryKeyring>();
        {
            FriendsDevice first(m_backend.baseUrlText(), keyring, UserBloc::kStatusDebounce,
                                SearchUsersBloc::kSearchDebounce, UserBloc::kLoadDeadline,
                                [this] { return m_backend.now(); });
            first.authBloc->loginByGoogle();
            QTRY_COMPARE(first.opened.size(), 1);
            m_backend.setBrowserUser({.email = "me@example.com"});
            QNetworkAccessManager nam;
            std::unique_ptr<QNetworkReply> page(
                nam.get(QNetworkRequest(QUrl::fromEncoded(first.opened.first().toEncoded()))));
            QTRY_VERIFY(first.authBloc->signedIn());
            test::await(first.pocketBase->flush());
        }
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
        PocketBaseAuthRepository auth(pocketBase, [](const QUrl &) {});
        AuthBloc bloc(auth, pocketBase); // the user's preferences
        QTRY_VERIFY(bloc.signedIn() || bloc.confirming());
        QCOMPARE(bloc.signedIn(), signedIn);
        QCOMPARE(bloc.confirming(), !signedIn);
        // Kept as digests only: nothing in the preferences names the account.
        QSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY(!text.contains(m_me.toUtf8()));
        QVERIFY(!text.contains("me@example.com"));
        QCOMPARE(SettingsKnownAccounts().contains(m_backend.baseUrlText(), m_me), signedIn);
        bloc.close();
    }
};

QTEST_MAIN(TestUserUiSignIn)
#include "test_user_ui_sign_in.moc"
