// The whole friends protocol between two signed-in copies of the app over a loopback backend:
// the project's real server (built with HOURLUNE_REAL_SERVER), or the stand-in that also makes
// the faults a real server does not make on request.

#ifdef HOURLUNE_REAL_SERVER
#include "real_pocketbase.h"
#else
#include "fake_pocketbase.h"
#endif
#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/user/data/client/pocketbase_client.h"
#include "friends_device.h"
#include "memory_keyring.h"
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>

using namespace hourlune;
using namespace hourlune::test;
using namespace std::chrono_literals;

namespace {

// Plays sign-in, search, friend requests, statuses and places through simulated devices that talk
// HTTP to one backend. A test builds its devices, signs them in through the helpers, sends events
// to their blocs and then checks both ends: the state a device shows, and the records and requests
// the backend holds. Waiting is done with the QTRY macros and test::await, which keep the event
// loop turning so that network answers can arrive. Tokens gathered along the way are searched for
// in logs, reports and settings after the last test.
Place tokyoPlace() {
    return Place(
        QStringLiteral("ChIJ51cu8IcbXWARiRtXIothAS4___1"), QStringLiteral("Tokyo"),
        LocationAddress{QStringLiteral("Tokyo"), QStringLiteral("Japan"), QStringLiteral("Japan")},
        Timezone(QStringLiteral("Asia/Tokyo")), LocationPoint{35.6762, 139.6503});
}

} // namespace

// Qt Test runs the slots in the order they are declared, and the records in the shared backend
// carry over from one to the next. A test that counts records in a whole collection thus depends
// on what the tests before it left there.
class TestFriendsProtocol : public QObject {
    Q_OBJECT

private:
    // Keeps the settings written here away from those of the person running the tests. The
    // directory goes away with this object, which is after cleanupTestCase has read the file in
    // it.
    QTemporaryDir m_settingsDir;
#ifdef HOURLUNE_REAL_SERVER
    RealPocketBase m_backend;
#else
    FakePocketBase m_backend;
#endif
    // Filled by the handler set in initTestCase. An entry does not fail a test by itself; the
    // texts are kept to be searched for tokens at the end.
    QStringList m_reported;
    QStringList m_tokens; // every token seen, to look for in logs, reports and files

    // Signs a device in through the OAuth2 flow: the opened address goes to the provider page
    // as a browser would send it, and the page's redirect reaches the backend.
    void signIn(FriendsDevice &device, const FakeUser &user) {
        // A device may have opened addresses before, as after a dropped sign-in or a change of
        // user, so the wait is for one more than there were, not for a fixed count.
        const auto before = device.opened.size();
        device.authBloc->loginByGoogle();
        QTRY_COMPARE(device.opened.size(), before + 1);
        const QUrl url = device.opened.last();
        QCOMPARE(url.scheme(), QStringLiteral("http")); // the loopback provider page
        // Has to be set before the page is requested, because the provider page has no form to
        // fill in: this is how it learns who is signing in.
        m_backend.setBrowserUser(user);
        QNetworkAccessManager browser;
        // The reply is also a child of the manager. Declared after it, the pointer is destroyed
        // first and the reply is deleted once; the other way round it would be deleted twice.
        std::unique_ptr<QNetworkReply> page(
            browser.get(QNetworkRequest(QUrl::fromEncoded(url.toEncoded()))));
        QTRY_VERIFY(page->isFinished());
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
#ifndef HOURLUNE_REAL_SERVER
        QCOMPARE(page->readAll(),
                 QByteArray("Authentication completed. You can close this window."));
#endif
        // The page being finished says nothing about the device, which still has to receive the
        // redirect's result from the backend and turn it into a sign-in.
        QTRY_VERIFY(device.authBloc->signedIn());
        m_tokens << device.authBloc->state().token;
        QTRY_VERIFY(device.userBloc->state().userData.has_value());
        // Waiting for the address, and not just for some user data, makes sure the record shown
        // belongs to this user when the device was used by another one before.
        QTRY_COMPARE(device.userBloc->state().userData->email, user.email);
    }

    void signOut(FriendsDevice &device) {
        device.authBloc->logout();
        QTRY_VERIFY(!device.authBloc->signedIn());
    }

    // Reloads a device and returns when it has settled. Looking at isLoading alone could pass at
    // once, on the idle state from before the reload; asking for three state changes as well rules
    // that out.
    void refresh(FriendsDevice &device) {
        int changes = 0;
        auto connection =
            connect(device.userBloc.get(), &BlocBase::stateChanged, this, [&] { ++changes; });
        device.userBloc->refresh();
        QTRY_VERIFY(changes >= 3 && !device.userBloc->state().isLoading);
        disconnect(connection);
    }

    // Runs a search to its end and returns the typed results. As in refresh(), the count of
    // changes keeps an idle state from before the search from being taken for the answer.
    QList<SearchUser> search(FriendsDevice &device, const QString &query) {
        int changes = 0;
        auto connection =
            connect(device.searchBloc.get(), &BlocBase::stateChanged, this, [&] { ++changes; });
        device.searchBloc->search(query);
        // On failure the QTRY macros leave the function with a bare return, which does not compile
        // in one that returns a list. The lambda gives them a void function to leave.
        [&] { QTRY_VERIFY_WITH_TIMEOUT(changes >= 2 && !device.searchBloc->isLoading(), 5000); }();
        disconnect(connection);
        return device.searchBloc->state().results;
    }

    // The search rows as id -> relation.
    static QMap<QString, QString> relations(FriendsDevice &device) {
        // Built from the rows as the interface gets them, as maps, while search() returns the
        // typed entities. Comparing the whole map also proves that no further person was found.
        QMap<QString, QString> out;
        for (const QVariant &row : device.searchBloc->results())
            out.insert(row.toMap().value("id").toString(),
                       row.toMap().value("relation").toString());
        return out;
    }

    // Looks for the gathered tokens in the log, in the reported exceptions and in the settings
    // file. It covers only what was put in m_tokens, so a test that signs in without signIn() has
    // to add its token itself.
    void expectNoTokenAnywhere() {
        for (const auto &entry : Log::instance().entries())
            for (const auto &token : m_tokens)
                QVERIFY2(
                    !entry.message.contains(token) && !entry.errorText.contains(token),
                    qPrintable(QStringLiteral("token in log line: ") + entry.message.left(40)));
        for (const auto &report : m_reported)
            for (const auto &token : m_tokens)
                QVERIFY(!report.contains(token));
        QSettings settings;
        // Writes pending changes out first; the check reads the file's bytes, not the values held
        // in memory.
        settings.sync();
        QFile file(settings.fileName());
        // A file that does not exist is fine: if no setting was stored, there is nothing to look
        // through.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            for (const auto &token : m_tokens)
                QVERIFY(!bytes.contains(token.toUtf8()));
        }
    }

private Q_SLOTS:
    void initTestCase() {
        // Format, path and names have to be set before the first default QSettings is made. That
        // constructor derives its file from them, and expectNoTokenAnywhere relies on getting the
        // same file as the app code.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("HourluneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("friends-protocol"));
        // Exceptions that nobody caught are kept as text together with their context, since an
        // error message is one more place where a token could end up.
        setUncaughtHandler([this](std::exception_ptr error, const QString &context) {
            m_reported << context + QStringLiteral(": ") + describeException(error);
        });
        QVERIFY(m_backend.start());
#ifdef HOURLUNE_REAL_SERVER
        deviceNetwork = m_backend.nam();
#endif
    }

    void cleanupTestCase() {
        // Runs after the last test, when the log and the token list hold what the whole run
        // produced.
        expectNoTokenAnywhere();
    }

    // A server whose clock is 8 days behind this computer's hands out tokens that look expired
    // here: a sign-in just made still works, and only the server's 401 ends it.
    void serverClockBehindDoesNotEndAFreshSignIn() {
        // A backend of its own, because the shifted clock would otherwise affect the tokens of the
        // tests that follow.
        FakePocketBase behind;
        QVERIFY(behind.start());
        behind.setNow(QDateTime::currentDateTimeUtc().addDays(-8));
        FriendsDevice device(behind.baseUrlText(), std::make_shared<MemoryKeyring>(), 30ms, 20ms,
                             5000ms);
        // The steps of signIn() are repeated here by hand, since that helper sends its browser
        // user to the shared backend.
        device.authBloc->loginByGoogle();
        QTRY_COMPARE(device.opened.size(), 1);
        behind.setBrowserUser(
            {.email = QStringLiteral("late@example.com"), .name = QStringLiteral("Late")});
        QNetworkAccessManager browser;
        std::unique_ptr<QNetworkReply> page(
            browser.get(QNetworkRequest(QUrl::fromEncoded(device.opened.last().toEncoded()))));
        QTRY_VERIFY(page->isFinished());
        QTRY_VERIFY(device.authBloc->signedIn());
        m_tokens << device.authBloc->state().token;
        auto *client = test::await(device.pocketBase->pb());
        // Proves that the case is really set up. If the token looked valid here, the rest would
        // pass without showing anything about clocks.
        QVERIFY(!client->authStore().isValid()); // by this computer's clock
        QTRY_VERIFY(device.userBloc->state().userData.has_value());
        QTRY_VERIFY(device.userBloc->listsLoaded());
        // Being signed in right after loading proves little: a sign-out set off by the local
        // expiry could still be on its way. The pause gives it time to show.
        QTest::qWait(200);
        QVERIFY(device.authBloc->signedIn());
        QVERIFY(!device.authBloc->state().sessionExpired);
        QVERIFY(!device.userBloc->isError());
        // A client that trusted its own clock might leave the token out and ask as a guest, so the
        // header is checked on the requests to the user records as well as the outcome.
        for (const auto &request : behind.requests())
            if (request.path.startsWith(QLatin1String("/api/collections/users/records")))
                QVERIFY2(request.hasHeader("Authorization"), qPrintable(request.path));

        // The server itself says the token is no longer good: the sign-in ends.
        const QString me = device.userBloc->state().userData->id;
        // The server now refuses a token that it took a moment ago, and the next request meets
        // that refusal. The local clock has not changed, so the end of the sign-in comes from the
        // answer alone.
        behind.invalidateTokens(me);
        device.userBloc->refresh();
        QTRY_VERIFY(!device.authBloc->signedIn());
        QVERIFY(device.authBloc->state().sessionExpired);
    }

    // Several steps expect the friends_requests collection to be completely empty or to hold
    // exactly one record. The test therefore has to stay ahead of those that leave friendships
    // behind, and it removes its own before it ends.
    void twoUsersRunTheWholeProtocol() {
        // Bo has no stored place, so the zone is all his device can publish. Setting it here makes
        // the expected value the same on every computer.
        setLocalTimeZone(QTimeZone("America/Sao_Paulo"));
        // Carol exists only as a record and has no device. She is someone to find and to ask, and
        // cannot answer.
        const QString carol = m_backend.addUser(
            {.email = QStringLiteral("carol@example.com"), .name = QStringLiteral("Carol")});

        FriendsDevice ana(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>());
        ana.places.current = tokyoPlace();
        FriendsDevice bo(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>());

        signIn(ana, {.email = QStringLiteral("ana@example.com"), .name = QStringLiteral("Ana")});
        signIn(bo, {.email = QStringLiteral("bo@example.com"), .name = QStringLiteral("Bo")});
        const QString anaId = ana.userBloc->state().userData->id;
        const QString boId = bo.userBloc->state().userData->id;

        // Each sign-in publishes the device's place: Ana's stored place, Bo's zone only.
        QTRY_VERIFY(m_backend.record("users", anaId).value("place").isObject());
        const QJsonObject anaPlace = m_backend.record("users", anaId).value("place").toObject();
        QCOMPARE(anaPlace.value("name").toString(), QStringLiteral("Tokyo"));
        QCOMPARE(anaPlace.value("timezone").toObject().value("location").toString(),
                 QStringLiteral("Asia/Tokyo"));
        QTRY_VERIFY(m_backend.record("users", boId).value("place").isObject());
        const QJsonObject boPlace = m_backend.record("users", boId).value("place").toObject();
        QCOMPARE(boPlace.value("timezone").toObject().value("location").toString(),
                 QStringLiteral("America/Sao_Paulo"));
        // A missing key gives an undefined value, for which isNull() is false. The check thus asks
        // for the keys to be present and set to null, not left out.
        QVERIFY(boPlace.value("address").isNull());
        QVERIFY(boPlace.value("location").isNull());

        // Search finds one person by their whole address, with how they relate to her; part of
        // an address finds nobody.
        QVERIFY(search(ana, QStringLiteral("example.com")).isEmpty());
        QVERIFY(search(ana, QStringLiteral("bo@")).isEmpty());
        QCOMPARE(idsOf(search(ana, QStringLiteral("carol@example.com"))), QStringList{carol});
        QCOMPARE(relations(ana), (QMap<QString, QString>{{carol, "none"}}));
        // The spaces around the address are deliberate: a pasted address often carries them, and
        // the search has to find Bo all the same.
        const auto found = search(ana, QStringLiteral(" bo@example.com "));
        QCOMPARE(idsOf(found), QStringList{boId});
        QCOMPARE(relations(ana), (QMap<QString, QString>{{boId, "none"}}));

        // Request: Ana's outgoing list holds Bo, and his row says so at once.
        ana.userBloc->add(UserBlocEventRequestFriend{found.first()});
        QTRY_COMPARE(idsOf(ana.userBloc->state().myRequests), QStringList{boId});
        // No search has run since the request. The row found earlier has to change with Ana's
        // outgoing list, so the relation cannot be something fixed when the results arrived.
        QCOMPARE(relations(ana).value(boId), QStringLiteral("requested"));
        search(ana, QStringLiteral("bo@example.com"));
        QCOMPARE(relations(ana).value(boId), QStringLiteral("requested"));
        // Until here the list could be the device's own idea of what it sent. After a reload it
        // has to come from the server.
        refresh(ana);
        QCOMPARE(idsOf(ana.userBloc->state().myRequests), QStringList{boId});

        // Bo sees the incoming request, and Ana's row in his search offers to accept.
        refresh(bo);
        // The same record appears on both sides: in myRequests for the one who asked and in
        // requests for the one who was asked.
        QCOMPARE(idsOf(bo.userBloc->state().requests), QStringList{anaId});
        search(bo, QStringLiteral("ana@example.com"));
        QCOMPARE(relations(bo).value(anaId), QStringLiteral("askedYou"));

        // Accept: both see each other as friends, with status and place.
        bo.userBloc->acceptFriend(anaId); // as the request card sends it
        QTRY_COMPARE(idsOf(bo.userBloc->state().friends), QStringList{anaId});
        QVERIFY(bo.userBloc->state().requests.isEmpty());
        refresh(ana);
        // Bo's device reloads too, although it already lists Ana, so the following checks see the
        // server's version of her entry with status and place.
        refresh(bo);
        QCOMPARE(idsOf(ana.userBloc->state().friends), QStringList{boId});
        QVERIFY(ana.userBloc->state().myRequests.isEmpty());
        const UserEntity anaSeenByBo = bo.userBloc->state().friends.first();
        QVERIFY(anaSeenByBo.place.has_value());
        QCOMPARE(anaSeenByBo.place->timezone.location(), QStringLiteral("Asia/Tokyo"));
        QCOMPARE(anaSeenByBo.place->name, std::optional<QString>(QStringLiteral("Tokyo")));
        // Ana's own place has an id, but her friends get it empty. What they see is the name and
        // the zone.
        QCOMPARE(anaSeenByBo.place->id, QString());
        // The card map is what the interface draws from, so the values are checked again there
        // after the typed entity.
        const QVariantMap anaCard = bo.userBloc->friends().first().toMap();
        QCOMPARE(anaCard.value("timezone").toString(), QStringLiteral("Asia/Tokyo"));
        QCOMPARE(anaCard.value("placeName").toString(), QStringLiteral("Tokyo"));
        const UserEntity boSeenByAna = ana.userBloc->state().friends.first();
        QCOMPARE(boSeenByAna.place->timezone.location(), QStringLiteral("America/Sao_Paulo"));
        QCOMPARE(boSeenByAna.name, QStringLiteral("Bo"));

        // Status: one update, sent a second after the last keystroke, keeping Bo's place.
        m_backend.clearRequests();
        QElapsedTimer typing;
        typing.start();
        // The four texts are set in one go, without returning to the event loop. Sent one by one
        // they would make four PATCH requests instead of one.
        for (const char *text : {"O", "On", "On a", "On a train"})
            bo.userBloc->setStatus(QString::fromLatin1(text));
        QTest::qWait(500);
        const QString usersPath = QStringLiteral("/api/collections/users/records/") + boId;
        QCOMPARE(m_backend.requests("PATCH", usersPath).size(), 0);
        QTRY_COMPARE(m_backend.requests("PATCH", usersPath).size(), 1);
        // The clock was started before the first text, so this is a lower bound: together with the
        // empty count after 500 ms it shows that the update really waited.
        QVERIFY(typing.elapsed() >= 1000);
        QTRY_VERIFY(!bo.userBloc->isUpdateLoading());
        const auto patch =
            QJsonDocument::fromJson(m_backend.requests("PATCH", usersPath).first().body).object();
        QCOMPARE(patch.value("status").toString(), QStringLiteral("On a train"));
        // QJsonObject returns its keys sorted, so the comparison is exact: the place goes along
        // with the status, and nothing else does.
        QCOMPARE(patch.keys(), (QStringList{"place", "status"}));
        QCOMPARE(bo.userBloc->state().userData->status, QStringLiteral("On a train"));
        // Leaves room for a second, late update, which the count of one would otherwise miss.
        QTest::qWait(200);
        QCOMPARE(m_backend.requests("PATCH", usersPath).size(), 1);
        refresh(ana);
        QCOMPARE(ana.userBloc->state().friends.first().status, QStringLiteral("On a train"));
        QVERIFY(ana.userBloc->state().friends.first().place.has_value());

        // Remove: the friendship is gone for both.
        ana.userBloc->add(UserBlocEventRemoveFriend{ana.userBloc->state().friends.first()});
        // Waits for the server's side. When the record is gone Ana's list must already be without
        // Bo, which is why the next check does not wait.
        QTRY_VERIFY(m_backend.records("friends_requests").isEmpty());
        QVERIFY(ana.userBloc->state().friends.isEmpty());
        refresh(bo);
        QVERIFY(bo.userBloc->state().friends.isEmpty());

        // Cancel: Ana asks Carol and takes it back.
        const auto carolFound = search(ana, QStringLiteral("carol@example.com"));
        QCOMPARE(idsOf(carolFound), QStringList{carol});
        QCOMPARE(ana.searchBloc->results().size(), 1);
        // Asks through the map form, as a search row in the interface does; the earlier request
        // used the typed event. Both have to lead to the same record.
        ana.userBloc->requestFriend(ana.searchBloc->results().first().toMap());
        // Exactly one record is a fair test here only because the friendship with Bo was removed
        // just before.
        QTRY_COMPARE(m_backend.records("friends_requests").size(), 1);
        QTRY_COMPARE(idsOf(ana.userBloc->state().myRequests), QStringList{carol});
        ana.userBloc->add(UserBlocEventCancelFriendRequest{carolFound.first()});
        QTRY_VERIFY(ana.userBloc->state().myRequests.isEmpty());
        QTRY_VERIFY(m_backend.records("friends_requests").isEmpty());

        // Decline: Bo asks Ana, she declines; Bo can ask again afterwards.
        const auto anaFound = search(bo, QStringLiteral("ana@example.com"));
        QCOMPARE(idsOf(anaFound), QStringList{anaId});
        bo.userBloc->add(UserBlocEventRequestFriend{anaFound.first()});
        QTRY_COMPARE(m_backend.records("friends_requests").size(), 1);
        refresh(ana);
        QCOMPARE(idsOf(ana.userBloc->state().requests), QStringList{boId});
        ana.userBloc->add(UserBlocEventRejectFriend{ana.userBloc->state().requests.first()});
        QTRY_VERIFY(ana.userBloc->state().requests.isEmpty());
        // Checked without waiting: once the request has left Ana's list, its record must be gone
        // from the server as well.
        QVERIFY(m_backend.records("friends_requests").isEmpty());
        refresh(bo);
        QCOMPARE(idsOf(bo.userBloc->state().myRequests), QStringList{});
        // Uses the search result from before the refusal. A declined request leaves no record
        // behind that could block a new one.
        bo.userBloc->add(UserBlocEventRequestFriend{anaFound.first()});
        QTRY_COMPARE(m_backend.records("friends_requests").size(), 1);

        // Accepting a request that was withdrawn meanwhile fails, says so and changes nothing.
        refresh(ana);
        QCOMPARE(ana.userBloc->state().requests.size(), 1);
        // A copy from before the withdrawal. Ana's device is not reloaded afterwards, so it still
        // offers a request that the server no longer has.
        const UserEntity stale = ana.userBloc->state().requests.first();
        bo.userBloc->add(UserBlocEventCancelFriendRequest{anaFound.first()});
        QTRY_VERIFY(m_backend.records("friends_requests").isEmpty());
        QSignalSpy failed(ana.userBloc.get(), &UserBloc::actionFailed);
        ana.userBloc->add(UserBlocEventAcceptFriend{stale});
        QTRY_COMPARE(failed.size(), 1);
        // The signal carries the id of the person and the name of the action, which is what a
        // message to the user can be made from.
        QCOMPARE(failed.first(), (QVariantList{boId, QStringLiteral("accept")}));
        QVERIFY(ana.userBloc->state().friends.isEmpty());
        // An id left here after a failure would keep Bo's row marked as busy although nothing is
        // running.
        QVERIFY(ana.userBloc->busyIds().isEmpty());
        QVERIFY(m_backend.records("friends_requests").isEmpty());

        QVERIFY(ana.pocketBase && bo.pocketBase);
        // Lets pending writes to the keyring finish before the devices are destroyed at the end of
        // the test.
        test::await(ana.pocketBase->flush());
        test::await(bo.pocketBase->flush());
    }

    // Bo never saw Ana's request and adds her himself: that approves her request.
    void addingSomeoneWhoAskedMakesFriends() {
        FriendsDevice fay(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms, 20ms);
        FriendsDevice gus(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms, 20ms);
        signIn(fay, {.email = QStringLiteral("fay@example.com"), .name = QStringLiteral("Fay")});
        signIn(gus, {.email = QStringLiteral("gus@example.com"), .name = QStringLiteral("Gus")});
        const QString fayId = fay.userBloc->state().userData->id;
        const QString gusId = gus.userBloc->state().userData->id;
        const auto gusFound = search(fay, QStringLiteral("gus@example.com"));
        QCOMPARE(idsOf(gusFound), QStringList{gusId});
        fay.userBloc->add(UserBlocEventRequestFriend{gusFound.first()});
        QTRY_COMPARE(idsOf(fay.userBloc->state().myRequests), QStringList{gusId});

        const auto fayFound = search(gus, QStringLiteral("fay@example.com")); // before any refresh
        QCOMPARE(idsOf(fayFound), QStringList{fayId});
        // Gus uses the ordinary request and not the accept action. His device has not loaded Fay's
        // request, so the approval cannot come from anything it already shows.
        gus.userBloc->requestFriend(searchUserToVariant(fayFound.first()));
        QTRY_COMPARE(idsOf(gus.userBloc->state().friends), QStringList{fayId});
        QVERIFY(gus.userBloc->state().myRequests.isEmpty());
        refresh(fay);
        QCOMPARE(idsOf(fay.userBloc->state().friends), QStringList{gusId});
        QVERIFY(fay.userBloc->state().myRequests.isEmpty());
        // Counts the records between these two people only, in either direction. A second request
        // from Gus to Fay would make it 2, even if both lists looked right.
        int between = 0;
        for (const auto &record : m_backend.records("friends_requests")) {
            const QStringList pair{record.value("from").toString(), record.value("to").toString()};
            if (pair.contains(fayId) && pair.contains(gusId)) {
                ++between;
                QCOMPARE(record.value("status").toString(), QStringLiteral("approved"));
            }
        }
        QCOMPARE(between, 1);
        test::await(fay.pocketBase->flush());
        test::await(gus.pocketBase->flush());
    }

    void signingInAsAnotherUserPublishesToTheirRecord() {
        FriendsDevice device(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms,
                             20ms);
        device.places.current = tokyoPlace();
        signIn(device, {.email = QStringLiteral("hal@example.com"), .name = QStringLiteral("Hal")});
        const QString hal = device.userBloc->state().userData->id;
        QTRY_VERIFY(m_backend.record("users", hal).value("place").isObject());
        signOut(device);
        // Forgets what Hal's sign-in sent, so a PATCH to Hal's record found later can only have
        // come after the sign-out.
        m_backend.clearRequests();
        signIn(device, {.email = QStringLiteral("ida@example.com"), .name = QStringLiteral("Ida")});
        const QString ida = device.userBloc->state().userData->id;
        QVERIFY(ida != hal);
        QTRY_VERIFY(m_backend.record("users", ida).value("place").isObject());
        // The device's place has not changed between the two users. It must still be published
        // again, because Ida's record does not have it yet.
        QCOMPARE(m_backend.record("users", ida).value("place").toObject().value("name").toString(),
                 QStringLiteral("Tokyo"));
        // Ida's record being right does not rule out a late write to Hal's. The short pause lets
        // one arrive before the count.
        QTest::qWait(100);
        QCOMPARE(m_backend.requests("PATCH", "/api/collections/users/records/" + hal).size(), 0);
        test::await(device.pocketBase->flush());
    }

    // The place the user set as their own is the one friends see, not the device's.
    void theChosenPlaceIsPublished() {
        FriendsDevice device(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms,
                             20ms);
        // Both places are set, so the result shows which one wins; with just the chosen one the
        // test could not tell.
        device.places.current = tokyoPlace();
        device.places.chosen =
            Place(QStringLiteral("oslo"), QStringLiteral("Oslo"),
                  LocationAddress{QStringLiteral("Oslo"), QStringLiteral("Oslo"),
                                  QStringLiteral("Norway")},
                  Timezone(QStringLiteral("Europe/Oslo")), LocationPoint{59.91, 10.75});
        signIn(device, {.email = QStringLiteral("jan@example.com"), .name = QStringLiteral("Jan")});
        const QString jan = device.userBloc->state().userData->id;
        QTRY_VERIFY(m_backend.record("users", jan).value("place").isObject());
        const QJsonObject place = m_backend.record("users", jan).value("place").toObject();
        QCOMPARE(place.value("name").toString(), QStringLiteral("Oslo"));
        QCOMPARE(place.value("timezone").toObject().value("location").toString(),
                 QStringLiteral("Europe/Oslo"));
        test::await(device.pocketBase->flush());
    }

    // A friend who writes their own place as JSON nested 95 levels deep (the server takes it)
    // costs only that place: the lists load, that friend stays listed without a place, and
    // another friend's card is whole.
    void aFriendsUnreadablePlaceCostsOnlyThatPlace() {
        FriendsDevice kim(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms, 20ms);
        FriendsDevice lou(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms, 20ms);
        FriendsDevice max(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms, 20ms);
        max.places.current = tokyoPlace();
        signIn(kim, {.email = QStringLiteral("kim@example.com"), .name = QStringLiteral("Kim")});
        signIn(lou, {.email = QStringLiteral("lou@example.com"), .name = QStringLiteral("Lou")});
        signIn(max, {.email = QStringLiteral("max@example.com"), .name = QStringLiteral("Max")});
        const QString louId = lou.userBloc->state().userData->id;
        const QString maxId = max.userBloc->state().userData->id;
        // Puts the friendship straight into the backend as already approved, without the request
        // and accept steps that other tests cover.
        m_backend.addFriendRequest(louId, kim.userBloc->state().userData->id,
                                   QStringLiteral("approved"));
        m_backend.addFriendRequest(maxId, kim.userBloc->state().userData->id,
                                   QStringLiteral("approved"));
        // Max's place is published some time after the sign-in. Without this wait Kim could load
        // him too early and see no place for a reason that has nothing to do with Lou.
        QTRY_VERIFY(m_backend.record("users", maxId).value("place").isObject());

        // Lou writes it through the API, as his own copy of any client could.
        std::string deep = R"({"name":"Deep"})";
        // The text starts one level deep and each of the 94 rounds wraps it once more, which makes
        // 95. After the first round it reads {"a":{"name":"Deep"}}, two levels.
        for (int level = 1; level < 95; ++level)
            deep = R"({"a":)" + deep + "}";
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["place"] = nlohmann::ordered_json::parse(deep);
        // Goes through Lou's signed-in client directly, since the app's own publishing would not
        // produce such a place.
        auto *louClient = test::await(lou.pocketBase->pb());
        test::await(louClient->update(QStringLiteral("users"), louId, body));

        refresh(kim);
        const auto &state = kim.userBloc->state();
        QVERIFY(!state.listsFailed);
        QVERIFY(state.listsLoaded);
        QStringList ids = idsOf(state.friends);
        // The order of the friends is not part of what is tested, and the ids are made by the
        // backend, so both lists are sorted before comparing.
        ids.sort();
        QStringList expected{louId, maxId};
        expected.sort();
        QCOMPARE(ids, expected);
        for (const auto &user : state.friends) {
            if (user.id == louId) {
                QCOMPARE(user.name, QStringLiteral("Lou"));
                QVERIFY(!user.place);
            } else {
                // Max is the control: his place has to arrive whole, or dropping the places of
                // both friends would pass as well.
                QVERIFY(user.place);
                QCOMPARE(user.place->name.value_or(QString()), QStringLiteral("Tokyo"));
            }
        }
        test::await(kim.pocketBase->flush());
        test::await(lou.pocketBase->flush());
        test::await(max.pocketBase->flush());
    }

#ifndef HOURLUNE_REAL_SERVER // faults the real server makes on no request
    void failedLoadsKeepTheListsAndRefusedStatusIsMarked() {
        FriendsDevice jo(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 30ms, 20ms);
        signIn(jo, {.email = QStringLiteral("jo@example.com"), .name = QStringLiteral("Jo")});
        const QString joId = jo.userBloc->state().userData->id;
        const QString kim = m_backend.addUser(
            {.email = QStringLiteral("kim@example.com"), .name = QStringLiteral("Kim")});
        const QString lu = m_backend.addUser(
            {.email = QStringLiteral("lu@example.com"), .name = QStringLiteral("Lu")});
        m_backend.addFriendRequest(kim, joId, QStringLiteral("approved"));
        m_backend.addFriendRequest(lu, joId, QStringLiteral("requested"));
        refresh(jo);
        QCOMPARE(idsOf(jo.userBloc->state().friends), QStringList{kim});
        QCOMPARE(idsOf(jo.userBloc->state().requests), QStringList{lu});
        QVERIFY(!jo.userBloc->isError());

        // One failed answer among the list requests is enough to mark the load as failed.
        m_backend.failNext(QStringLiteral("/api/collections/friends_requests/records"), 500);
        jo.userBloc->refresh();
        QTRY_VERIFY(jo.userBloc->isError() && !jo.userBloc->isLoading());
        // The lists from the last good load stay. An error must not look to the user as if the
        // friends were gone.
        QCOMPARE(idsOf(jo.userBloc->state().friends), QStringList{kim});
        QCOMPARE(idsOf(jo.userBloc->state().requests), QStringList{lu});
        refresh(jo);
        QTRY_VERIFY(!jo.userBloc->isError());

        // Over the backend's 200 characters: the text stays, marked as not saved.
        const QString tooLong(201, QLatin1Char('x'));
        // One character over the limit, the smallest text that the backend refuses.
        jo.userBloc->setStatus(tooLong);
        QTRY_VERIFY(jo.userBloc->statusNotSaved());
        QVERIFY(!jo.userBloc->isUpdateLoading());
        QCOMPARE(jo.userBloc->state().userData->status, tooLong);
        // The record is still empty: the text was refused as a whole, not cut to 200 characters
        // and stored.
        QCOMPARE(m_backend.record("users", joId).value("status").toString(), QString());
        // A later status that is accepted has to clear the mark left by the refused one.
        jo.userBloc->setStatus(QStringLiteral("Fine"));
        QTRY_VERIFY(!jo.userBloc->statusNotSaved() && !jo.userBloc->isUpdateLoading());
        QCOMPARE(m_backend.record("users", joId).value("status").toString(),
                 QStringLiteral("Fine"));
        test::await(jo.pocketBase->flush());
    }

    void stalledBackendShowsItsErrorWithinTheDeadline() {
        FriendsDevice max(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms, 20ms,
                          300ms);
        signIn(max, {.email = QStringLiteral("max@example.com"), .name = QStringLiteral("Max")});
        // The loads started by the sign-in have to end first. One still to come could take up a
        // stall meant for the refresh below.
        QTRY_VERIFY(!max.userBloc->isLoading());
        m_backend.clearRequests();
        // The user record and the lists load apart, so one request of each kind is held back; both
        // failure flags are checked further down.
        m_backend.stallNext(QStringLiteral("/api/collections/friends_requests/records"));
        m_backend.stallNext(QStringLiteral("/api/collections/users/records"));
        QElapsedTimer elapsed;
        elapsed.start();
        max.userBloc->refresh();
        QTRY_VERIFY_WITH_TIMEOUT(max.userBloc->isError() && !max.userBloc->isLoading(), 5000);
        // Far more than the 300 ms given to the device, to allow for slow machines, but low enough
        // to notice if the deadlines were waited out one after another many times over.
        QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
        // The three lists went out together, not one after another.
        QCOMPARE(m_backend.requests("GET", "/api/collections/friends_requests/records").size(), 3);
        QVERIFY(max.userBloc->state().userDataFailed && max.userBloc->state().listsFailed);
        // The stalls are used up by now, so an ordinary reload has to clear the error without a
        // new sign-in.
        refresh(max);
        QTRY_VERIFY(!max.userBloc->isError());
    }

    // The browser is open when the connection that waits for its answer drops: the wait ends
    // at once and says so; the next sign-in works.
    void droppedSignInConnectionEndsTheWait() {
        FriendsDevice device(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms,
                             20ms);
        QSignalSpy failed(device.authBloc.get(), &AuthBloc::loginFailed);
        device.authBloc->loginByGoogle();
        QTRY_COMPARE(device.opened.size(), 1);
        // The opened address is deliberately not visited. The backend having one sign-in pending
        // shows that the device has reached the point of waiting for the browser.
        QTRY_COMPARE(m_backend.pendingOAuthStates().size(), 1);
        m_backend.dropRealtimeClients();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(!device.authBloc->signedIn());
        // The device has to tell the user, not just stop: the notice is the fixed text for a
        // failed sign-in, and the successful one below has to clear it.
        QCOMPARE(device.authBloc->notice(), QString::fromLatin1(AuthBloc::kLoginFailedNotice));
        signIn(device, {.email = QStringLiteral("nia@example.com"), .name = QStringLiteral("Nia")});
        QCOMPARE(device.authBloc->notice(), QString());
        test::await(device.pocketBase->flush());
    }

#endif

    // A status that could not be sent before signing out is not sent at the next sign-in: the
    // field shows what is stored.
    void unsentStatusIsDroppedAtSignOut() {
        FriendsDevice device(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 20ms,
                             20ms);
        // Shortens the pauses between attempts so that the 200 ms wait near the end is long enough
        // to catch a retry.
        device.userBloc->setStatusRetryDelays(30ms, 60ms);
        const FakeUser olle{.email = QStringLiteral("olle@example.com"),
                            .name = QStringLiteral("Olle")};
        signIn(device, olle);
        const QString id = device.userBloc->state().userData->id;
        // The sign-in publishes the record's place and status: that write lands first.
        const auto published = [&] {
            // The list is kept in a local, so begin and end belong to the same one even if
            // requests() returns a new list on each call.
            const QList<ReceivedRequest> received = m_backend.requests();
            return std::any_of(received.begin(), received.end(), [&](const auto &request) {
                return request.method == "PATCH" && request.path.endsWith(QLatin1String("/") + id);
            });
        };
        // Sent, and landed: a server that answers later would take it after the patch below.
        QTRY_VERIFY(published() && m_backend.record("users", id).value("place").isObject());
        // Changes the record behind the device's back, which gives the server a status that
        // differs from the one set later.
        m_backend.patchRecord("users", id, {{"status", "Stored"}});
        refresh(device);
        // The user record and the lists load apart: the record may land after the lists.
        QTRY_COMPARE(device.userBloc->state().userData->status, QStringLiteral("Stored"));
        // The device keeps the address it was built with, so the server has to come back on the
        // same port to be found again.
        const quint16 port = m_backend.port();
        m_backend.stop();
        device.userBloc->setStatus(QStringLiteral("Never sent"));
        QTRY_VERIFY(device.userBloc->statusNotSaved());
        // The server is down at this point, so signing out has to work without an answer from it.
        signOut(device);
        QVERIFY(m_backend.start(port));
        // What was sent before the restart does not count; from here on the list holds just what
        // the new sign-in causes.
        m_backend.clearRequests();
        signIn(device, olle);
        QTRY_COMPARE(device.userBloc->state().userData->status, QStringLiteral("Stored"));
        QVERIFY(!device.userBloc->statusNotSaved());
        QTest::qWait(200); // longer than the retries
        // The bodies are searched whatever their path or method, so the text is noticed in
        // whichever request it might travel.
        for (const auto &request : m_backend.requests())
            QVERIFY(!request.body.contains("Never sent"));
        QCOMPARE(m_backend.record("users", id).value("status").toString(),
                 QStringLiteral("Stored"));
        test::await(device.pocketBase->flush());
    }

    void searchTextIsMatchedLiterally() {
#ifdef HOURLUNE_REAL_SERVER
        // The real server's e-mail check refuses quotes and backslashes in an address.
        const bool oddAddresses = false;
        const QList<bool> escapeRules{false};
#else
        const bool oddAddresses = true;
        // The rules are tried one after the other on the same records, so a search that fits just
        // one of them fails in one of the two rounds.
        const QList<bool> escapeRules{false, true};
        m_backend.addUser(
            {.email = QStringLiteral("odd\"x||y@example.com"), .name = QStringLiteral("Odd")});
        m_backend.addUser(
            {.email = QStringLiteral("back\\slash@example.com"), .name = QStringLiteral("Slash")});
#endif
        m_backend.addUser(
            {.email = QStringLiteral("pct%z@example.com"), .name = QStringLiteral("Pct")});
        m_backend.addUser(
            {.email = QStringLiteral("under_score@example.com"), .name = QStringLiteral("Under")});
        FriendsDevice device(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>(), 1000ms,
                             20ms);
        signIn(device, {.email = QStringLiteral("dee@example.com"), .name = QStringLiteral("Dee")});

        // Turns a search into the names it finds, so that a failed comparison shows who was
        // matched by mistake.
        const auto names = [&](const QString &query) {
            QStringList list;
            for (const auto &user : search(device, query))
                list << user.name;
            return list;
        };
        // On servers of either escaping rule: the whole address finds its owner whatever it
        // holds; text that would widen a filter, and LIKE wildcards, find nobody.
        for ([[maybe_unused]] const bool legacy : escapeRules) {
#ifndef HOURLUNE_REAL_SERVER
            m_backend.setLegacyFilterEscapes(legacy);
#endif
            if (oddAddresses) {
                QCOMPARE(names(QStringLiteral("odd\"x||y@example.com")), QStringList{"Odd"});
                QCOMPARE(names(QStringLiteral("back\\slash@example.com")), QStringList{"Slash"});
            }
            QCOMPARE(names(QStringLiteral("\"x||y")), QStringList{});
            QCOMPARE(names(QStringLiteral("\" || email ~ \"")), QStringList{});
            // Put between the quotes of a filter as it stands, this would end the text early:
            // "zzz" || id != "" holds for every record that has an id.
            QCOMPARE(names(QStringLiteral("zzz\" || id != \"")), QStringList{});
            // The backslash before the quote catches escaping that treats quotes alone: \" would
            // become \\", and where a double backslash stands for one, the quote closes the text
            // again.
            QCOMPARE(names(QStringLiteral("zzz\\\" || id != \"")), QStringList{});
            QCOMPARE(names(QStringLiteral("pct%z@example.com")), QStringList{"Pct"});
            QCOMPARE(names(QStringLiteral("%")), QStringList{});
            QCOMPARE(names(QStringLiteral("pct%@example.com")), QStringList{});
            QCOMPARE(names(QStringLiteral("under_score@example.com")), QStringList{"Under"});
            // The underscore is the wildcard for one character, here in the place of the last e of
            // under_score.
            QCOMPARE(names(QStringLiteral("under_scor_@example.com")), QStringList{});
        }
#ifndef HOURLUNE_REAL_SERVER
        // Puts the shared backend back to its usual rule for whatever runs after the loop.
        m_backend.setLegacyFilterEscapes(false);
#endif
        // Empty text clears the results without a request.
        m_backend.clearRequests();
        // This search has to find someone, so that the empty list afterwards is a real change. It
        // also accounts for the single request counted below.
        QCOMPARE(search(device, QStringLiteral("pct%z@example.com")).size(), 1);
        device.searchBloc->search(QString());
        QTRY_VERIFY(device.searchBloc->state().results.isEmpty());
        QCOMPARE(m_backend.requests("GET", "/api/collections/search_users/records").size(), 1);
        test::await(device.pocketBase->flush());
    }
};

// Runs without a graphical session: the blocs are driven directly, and a core application's event
// loop is enough for network and timers.
QTEST_GUILESS_MAIN(TestFriendsProtocol)
#include "test_friends_protocol.moc"
