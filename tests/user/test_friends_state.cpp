// The friends state against the loopback backend: one action per user at a time, removal of
// every record between two users, failed actions, outages of the backend, live changes and
// lists that span several pages.

#include "collections.h"
#include "fake_pocketbase.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/storage/unsent_status_settings.h"
#include "friends_device.h"
#include "memory_keyring.h"
#include "support/await.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;
using namespace hourlune::test;
using namespace std::chrono_literals;

class TestFriendsState : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_settingsDir;
    FakePocketBase m_backend;
    int m_users = 0;

    QString newUser(const QString &name) {
        const QString email = QStringLiteral("%1%2@example.com").arg(name.toLower()).arg(++m_users);
        return m_backend.addUser({.email = email, .name = name});
    }

    // A device that starts signed in as `userId` (the sign-in stored in its keyring), with its
    // lists loaded.
    std::unique_ptr<FriendsDevice> deviceFor(const QString &userId, FakePocketBase &backend,
                                             std::chrono::milliseconds statusDebounce = 30ms,
                                             UnsentStatusRepository *unsent = nullptr) {
        auto keyring = std::make_shared<MemoryKeyring>();
        const QJsonObject text{{"token", QString::fromLatin1(backend.issueToken(userId))},
                               {"model", backend.record("users", userId)}};
        keyring->entries.insert(
            QStringLiteral("token"),
            QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)));
        auto device = std::make_unique<FriendsDevice>(backend.baseUrlText(), keyring,
                                                      statusDebounce, 20ms, 20000ms);
        device->userBloc->setUnsentStatusStore(unsent);
        device->userBloc->setStatusRetryDelays(40ms, 160ms);
        device->userBloc->setLiveReloadDelay(20ms);
        [&] { QTRY_VERIFY_WITH_TIMEOUT(device->userBloc->listsLoaded(), 20000); }();
        return device;
    }
    std::unique_ptr<FriendsDevice> deviceFor(const QString &userId) {
        return deviceFor(userId, m_backend);
    }

    // Reloads and waits for the end of it. Waiting for isLoading to be false alone could succeed
    // before the reload has begun, so at least three state changes must be seen as well; the spy
    // is set up first so that none is missed.
    void refresh(FriendsDevice &device) {
        QSignalSpy changes(device.userBloc.get(), &BlocBase::stateChanged);
        device.userBloc->refresh();
        QTRY_VERIFY(changes.size() >= 3 && !device.userBloc->state().isLoading);
    }

    // Counts the logged requests since the last clearRequests. The path is matched by its start,
    // so a prefix ending in "/" counts requests to single records and leaves out those to the
    // collection itself.
    int sent(const QByteArray &method, const QString &pathPrefix) const {
        int count = 0;
        for (const auto &request : m_backend.requests())
            if (request.method == method && request.path.startsWith(pathPrefix))
                ++count;
        return count;
    }

    QList<QJsonObject> recordsBetween(const QString &a, const QString &b) const {
        QList<QJsonObject> out;
        for (const auto &record : m_backend.records("friends_requests")) {
            // A set has no order, so a record from a to b and one from b to a both match.
            const QSet<QString> pair{record.value("from").toString(),
                                     record.value("to").toString()};
            if (pair == QSet<QString>{a, b})
                out << record;
        }
        return out;
    }

private Q_SLOTS:
    void initTestCase() {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        // Sends the settings of this run to the temporary directory, which is removed with the
        // test object. It has to happen before the first device is made, so that no settings are
        // read from or written to the real user's files.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("HourluneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("friends-state"));
        // Exceptions handed to the uncaught handler are ignored here, as several tests make
        // requests fail on purpose.
        setUncaughtHandler([](std::exception_ptr, const QString &) {});
        QVERIFY(m_backend.start());
    }

    // Qt Test calls this before every test function and every data row, so the counts from sent
    // start at zero each time.
    void init() { m_backend.clearRequests(); }

    // A kept token that names no user is not a sign-in anybody made: nothing is sent for it,
    // not even the live-changes connection.
    void aStoredTokenWithoutARecordSendsNothing_data() {
        QTest::addColumn<int>("daysLeft");
        QTest::addColumn<QJsonValue>("model");
        QTest::newRow("valid, model null") << 3 << QJsonValue(QJsonValue::Null);
        QTest::newRow("expired, model null") << -1 << QJsonValue(QJsonValue::Null);
        QTest::newRow("valid, model empty") << 3 << QJsonValue(QJsonObject());
    }
    void aStoredTokenWithoutARecordSendsNothing() {
        QFETCH(int, daysLeft);
        QFETCH(QJsonValue, model);
        const QString user = newUser(QStringLiteral("Kit"));
        const QJsonObject text{{"token", QString::fromLatin1(m_backend.issueToken(
                                             user, m_backend.now().addDays(daysLeft)))},
                               {"model", model}};
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->entries.insert(
            QStringLiteral("token"),
            QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)));
        FriendsDevice device(m_backend.baseUrlText(), keyring, 30ms, 20ms, 20000ms,
                             [this] { return m_backend.now(); });
        QTRY_VERIFY(device.authBloc->signedIn()); // kept, as stored
        test::await(device.pocketBase->flush());
        QTest::qWait(300); // the feed would connect within a few event-loop turns
        QCOMPARE(m_backend.requests().size(), 0);
    }

    // A double click sends each action once; the user stays busy until it is done.
    void doubleClicksSendOnce() {
        const QString ana = newUser("Ana"), bo = newUser("Bo");
        auto device = deviceFor(ana);
        UserBloc &bloc = *device->userBloc;
        QSignalSpy succeeded(&bloc, &UserBloc::actionSucceeded);
        // Signing in and loading the lists has already sent requests; they are dropped so that the
        // counts below cover the actions alone.
        m_backend.clearRequests();
        const QVariantMap boRow{{"id", bo}, {"name", "Bo"}, {"email", "bo@x"}, {"avatar", ""}};
        const QString records = QStringLiteral("/api/collections/friends_requests/records");

        bloc.requestFriend(boRow);
        bloc.requestFriend(boRow);
        // Checked with no turn of the event loop in between: the user must be marked busy before
        // requestFriend returns, and the second call must not add a second entry.
        QCOMPARE(bloc.busyIds(), QStringList{bo});
        QTRY_COMPARE(succeeded.size(), 1);
        QVERIFY(bloc.busyIds().isEmpty());
        QCOMPARE(sent("POST", records), 1);
        QCOMPARE(idsOf(bloc.state().myRequests), QStringList{bo});

        // "Add" again: the request is there already, nothing new is created.
        bloc.requestFriend(boRow);
        // The repeated request still reports success, though the POST count stays at one.
        QTRY_COMPARE(succeeded.size(), 2);
        QCOMPARE(sent("POST", records), 1);
        QCOMPARE(recordsBetween(ana, bo).size(), 1);

        bloc.cancelFriendRequest(bo);
        bloc.cancelFriendRequest(bo);
        QTRY_COMPARE(succeeded.size(), 3);
        QCOMPARE(sent("DELETE", records + '/'), 1);
        QVERIFY(recordsBetween(ana, bo).isEmpty());

        // Written straight to the backend, so the reload makes sure the request is in Ana's list
        // before it is accepted.
        m_backend.addFriendRequest(bo, ana);
        refresh(*device);
        bloc.acceptFriend(bo);
        bloc.acceptFriend(bo);
        // A reload while the action runs keeps the flag.
        bloc.refresh();
        QCOMPARE(bloc.busyIds(), QStringList{bo});
        QTRY_COMPARE(succeeded.size(), 4);
        QCOMPARE(sent("PATCH", records + '/'), 1);
        QTRY_VERIFY(!bloc.state().isLoading);
        QCOMPARE(idsOf(bloc.state().friends), QStringList{bo});
        QVERIFY(bloc.state().requests.isEmpty());

        bloc.removeFriend(bo);
        bloc.removeFriend(bo);
        QTRY_COMPARE(succeeded.size(), 5);
        // The log has not been cleared since the start, so this is one DELETE from the cancelled
        // request plus one from the removal.
        QCOMPARE(sent("DELETE", records + '/'), 2);
        QCOMPARE(succeeded.last(), (QVariantList{bo, QStringLiteral("delete")}));
        // Gives a late signal from the ignored second click time to show up before the count is
        // checked again.
        QTest::qWait(100);
        QCOMPARE(succeeded.size(), 5);
        QVERIFY(bloc.busyIds().isEmpty());
    }

    // An action still on its way keeps its row busy through a reload that finishes first.
    void busyFlagsSurviveAReload() {
        const QString ana = newUser("Ana"), bo = newUser("Bo");
        m_backend.addFriendRequest(bo, ana);
        auto device = deviceFor(ana);
        UserBloc &bloc = *device->userBloc;
        QSignalSpy failed(&bloc, &UserBloc::actionFailed);
        // The PATCH reaches the backend but gets no answer, which keeps the action pending for as
        // long as the test needs.
        m_backend.stallNext(QStringLiteral("/api/collections/friends_requests/records/*"), "PATCH");
        bloc.acceptFriend(bo);
        // Waits until the backend has the PATCH, so that the reload below surely runs while the
        // action is under way.
        QTRY_COMPARE(sent("PATCH", QStringLiteral("/api/collections/friends_requests/records/")),
                     1);
        refresh(*device);
        QCOMPARE(bloc.busyIds(), QStringList{bo});
        QCOMPARE(idsOf(bloc.state().requests), QStringList{bo});
        bloc.acceptFriend(bo); // still busy: ignored
        // The backend goes away with the answer: the action fails and the row is free again.
        const quint16 port = m_backend.port();
        m_backend.stop();
        QTRY_COMPARE(failed.size(), 1);
        QVERIFY(bloc.busyIds().isEmpty());
        QVERIFY(m_backend.start(port));
        // Still one: the call on the busy row sent nothing, and the failure did not make the bloc
        // send the PATCH again by itself.
        QCOMPARE(sent("PATCH", QStringLiteral("/api/collections/friends_requests/records/")), 1);
        bloc.acceptFriend(bo);
        QTRY_COMPARE(idsOf(bloc.state().friends), QStringList{bo});
    }

    // Removing a friend deletes every record between the two, so nothing is left that lets
    // the former friend read my status and place.
    void removalDeletesEveryRecordBetweenThePair() {
        const QString ana = newUser("Ana"), bo = newUser("Bo"), cy = newUser("Cy");
        m_backend.addFriendRequest(ana, bo, QStringLiteral("approved"));
        m_backend.addFriendRequest(bo, ana, QStringLiteral("requested")); // a stray second one
        m_backend.addFriendRequest(cy, ana, QStringLiteral("approved"));
        m_backend.patchRecord("users", ana, {{"status", "At home"}});
        auto device = deviceFor(ana);
        QCOMPARE(idsOf(device->userBloc->state().friends), (QStringList{bo, cy}));

        device->userBloc->removeFriend(bo);
        QTRY_VERIFY(recordsBetween(ana, bo).isEmpty());
        QTRY_VERIFY(device->userBloc->busyIds().isEmpty());
        QCOMPARE(recordsBetween(ana, cy).size(), 1);
        // Reads the lists from the backend again, so the checks below cover what is stored and not
        // just what the bloc removed locally.
        refresh(*device);
        QCOMPARE(idsOf(device->userBloc->state().friends), QStringList{cy});
        QVERIFY(device->userBloc->state().requests.isEmpty());

        // Bo can no longer read Ana; Cy still can.
        for (const auto &[reader, readable] : {std::pair{bo, false}, std::pair{cy, true}}) {
            AuthStore store;
            // Each reader gets a store and client of its own, signed in with a fresh token, so the
            // backend applies its access rules to that reader.
            store.save(QString::fromLatin1(m_backend.issueToken(reader)), {});
            PocketBaseClient client(m_backend.baseUrlText(), &store);
            const auto page = test::await(client.getList(
                QStringLiteral("users"), 1, 1, {QStringLiteral("id = \"%1\"").arg(ana), {}, {}}));
            // A record the reader may not see is left out of the page instead of raising an error:
            // Bo gets zero items, Cy gets one.
            QCOMPARE(page.items.size() == 1, readable);
        }
    }

    // A failed action says so and leaves the row as it was, ready to be tried again.
    void failedActionsSaySoAndStayUsable_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QByteArray>("method");
        QTest::newRow("add") << "add" << QByteArray("POST");
        QTest::newRow("accept") << "accept" << QByteArray("PATCH");
        QTest::newRow("decline") << "decline" << QByteArray("DELETE");
        QTest::newRow("cancel") << "cancel" << QByteArray("DELETE");
        QTest::newRow("delete") << "delete" << QByteArray("DELETE");
    }
    void failedActionsSaySoAndStayUsable() {
        QFETCH(QString, action);
        QFETCH(QByteArray, method);
        const QString me = newUser("Me"), other = newUser("Other");
        // Puts the record in place that the action works on, before the device loads its lists.
        // "add" needs none and starts with no record between the two.
        if (action == "accept" || action == "decline")
            m_backend.addFriendRequest(other, me);
        else if (action == "cancel")
            m_backend.addFriendRequest(me, other);
        else if (action == "delete")
            m_backend.addFriendRequest(me, other, QStringLiteral("approved"));
        auto device = deviceFor(me);
        UserBloc &bloc = *device->userBloc;
        // A copy taken before the action, to compare the lists with after the failure.
        const UserBlocState before = bloc.state();
        const auto run = [&] {
            if (action == "add")
                bloc.requestFriend({{"id", other}, {"name", "Other"}, {"email", "o@x"}});
            else if (action == "accept")
                bloc.acceptFriend(other);
            else if (action == "decline")
                bloc.rejectFriend(other);
            else if (action == "cancel")
                bloc.cancelFriendRequest(other);
            else
                bloc.removeFriend(other);
        };
        QSignalSpy failed(&bloc, &UserBloc::actionFailed);
        QSignalSpy succeeded(&bloc, &UserBloc::actionSucceeded);
        // The pattern has no "/" before the star, so it covers the POST to the collection as well
        // as the PATCH and DELETE to a single record. The method keeps the failure from being used
        // up by a GET.
        m_backend.failNext(QStringLiteral("/api/collections/friends_requests/records*"), 500, {},
                           method);
        run();
        QTRY_COMPARE(failed.size(), 1);
        QCOMPARE(failed.first(), (QVariantList{other, action}));
        QVERIFY(succeeded.isEmpty());
        QVERIFY(bloc.busyIds().isEmpty());
        QCOMPARE(idsOf(bloc.state().friends), idsOf(before.friends));
        QCOMPARE(idsOf(bloc.state().requests), idsOf(before.requests));
        QCOMPARE(idsOf(bloc.state().myRequests), idsOf(before.myRequests));
        // The prepared failure was for one request only, so the same call now goes through, which
        // also shows that the row did not stay busy.
        run();
        QTRY_COMPARE(succeeded.size(), 1);
        QCOMPARE(succeeded.first(), (QVariantList{other, action}));
        QCOMPARE(failed.size(), 1);
    }

    // A status typed while the backend is away stays, marked as not saved, and goes out when it
    // answers again; a reload never puts the stored text over it.
    void statusTypedDuringAnOutageIsSentLater() {
        const QString ana = newUser("Ana");
        auto device = deviceFor(ana);
        UserBloc &bloc = *device->userBloc;
        bloc.setLoadRetryDelays(60000ms, 60000ms); // the reloads here are the test's own
        const quint16 port = m_backend.port();
        m_backend.stop();
        bloc.setStatus(QStringLiteral("On the road"));
        QTRY_VERIFY(bloc.statusNotSaved());
        QCOMPARE(bloc.state().userData->status, QStringLiteral("On the road"));
        bloc.refresh();
        QTRY_VERIFY(bloc.state().userDataFailed && !bloc.state().isLoading);
        QVERIFY(bloc.listsLoaded());
        QCOMPARE(bloc.state().userData->status, QStringLiteral("On the road"));
        QTest::qWait(200); // a few retries against the closed port
        QVERIFY(m_backend.start(port));
        QTRY_COMPARE(m_backend.record("users", ana).value("status").toString(),
                     QStringLiteral("On the road"));
        QTRY_VERIFY(!bloc.statusNotSaved());

        // The backend refuses once; a reload in between keeps the typed text and sends it.
        m_backend.failNext(QStringLiteral("/api/collections/users/records/") + ana, 500, {},
                           "PATCH");
        bloc.setStatusRetryDelays(60000ms, 60000ms); // only the reload may send it now
        bloc.setStatus(QStringLiteral("Back soon"));
        QTRY_VERIFY(bloc.statusNotSaved());
        refresh(*device);
        QCOMPARE(bloc.state().userData->status, QStringLiteral("Back soon"));
        QTRY_COMPARE(m_backend.record("users", ana).value("status").toString(),
                     QStringLiteral("Back soon"));
        QTRY_VERIFY(!bloc.statusNotSaved());
        QCOMPARE(bloc.state().userData->status, QStringLiteral("Back soon"));
    }

    // A status typed while the backend is away, or within the debounce, outlives quitting: it
    // shows as not saved at the next start and is sent once the backend answers, unless the
    // backend's status was changed elsewhere meanwhile (then that one stays and the person is
    // told). The same holds within one run when the server comes back.
    void unsentStatusOutlivesQuitting_data() {
        QTest::addColumn<bool>("outage");
        QTest::addColumn<bool>("changedElsewhere");
        QTest::newRow("typed offline") << true << false;
        QTest::newRow("quit within the debounce") << false << false;
        QTest::newRow("typed offline, changed elsewhere meanwhile") << true << true;
    }
    void unsentStatusOutlivesQuitting() {
        QFETCH(bool, outage);
        QFETCH(bool, changedElsewhere);
        UnsentStatusSettingsRepository store;
        store.clear();
        const QString ana = newUser("Ana");
        m_backend.patchRecord("users", ana, {{"status", "At home"}});
        const quint16 port = m_backend.port();
        {
            auto device = deviceFor(ana, m_backend, outage ? 30ms : 10000ms, &store);
            QTRY_COMPARE(device->userBloc->state().userData->status, QStringLiteral("At home"));
            if (outage)
                m_backend.stop();
            device->userBloc->setStatus(QStringLiteral("On a train"));
            if (outage)
                QTRY_VERIFY(device->userBloc->statusNotSaved());
            // Quit now (the tray's Exit; a SIGTERM ends the same way).
        }
        QCOMPARE(store.read().value_or(UnsentStatus{}).status, QStringLiteral("On a train"));
        if (outage)
            QVERIFY(m_backend.start(port));
        if (changedElsewhere)
            m_backend.patchRecord("users", ana, {{"status", "Landed"}});
        QCOMPARE(m_backend.record("users", ana).value("status").toString(),
                 changedElsewhere ? QStringLiteral("Landed") : QStringLiteral("At home"));

        // The next start.
        bool shownNotSaved = false;
        auto keyring = std::make_shared<MemoryKeyring>();
        const QJsonObject text{{"token", QString::fromLatin1(m_backend.issueToken(ana))},
                               {"model", m_backend.record("users", ana)}};
        keyring->entries.insert(
            QStringLiteral("token"),
            QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)));
        m_backend.holdAnswers(QStringLiteral("/api/collections/users/records/*"), "PATCH");
        FriendsDevice device(m_backend.baseUrlText(), keyring, 30ms, 20ms, 20000ms);
        device.userBloc->setUnsentStatusStore(&store);
        device.userBloc->setStatusRetryDelays(40ms, 160ms);
        connect(device.userBloc.get(), &BlocBase::stateChanged, this, [&] {
            const auto &state = device.userBloc->state();
            if (state.userData && state.userData->status == QLatin1String("On a train") &&
                state.statusNotSaved)
                shownNotSaved = true;
        });
        if (!changedElsewhere) {
            QTRY_VERIFY(shownNotSaved); // while the update is on its way
            m_backend.releaseHeld();
            QTRY_COMPARE(m_backend.record("users", ana).value("status").toString(),
                         QStringLiteral("On a train"));
            QTRY_VERIFY(!device.userBloc->statusNotSaved());
            QCOMPARE(device.userBloc->state().userData->status, QStringLiteral("On a train"));
            QVERIFY(!device.userBloc->statusReplaced());
        } else {
            QTRY_VERIFY(device.userBloc->statusReplaced());
            QCOMPARE(device.userBloc->state().userData->status, QStringLiteral("Landed"));
            QVERIFY(!device.userBloc->statusNotSaved());
            m_backend.releaseHeld();
            QTest::qWait(200);
            QCOMPARE(m_backend.record("users", ana).value("status").toString(),
                     QStringLiteral("Landed"));
        }
        QVERIFY(!store.read());
        device.userBloc->disconnect(this);
    }

    // Within one run: typed offline, changed elsewhere, the server back: the newer one stays.
    void statusChangedElsewhereDuringAnOutageWins() {
        UnsentStatusSettingsRepository store;
        store.clear();
        const QString ana = newUser("Ana");
        auto device = deviceFor(ana, m_backend, 30ms, &store);
        UserBloc &bloc = *device->userBloc;
        const quint16 port = m_backend.port();
        m_backend.stop();
        bloc.setStatus(QStringLiteral("Offline words"));
        QTRY_VERIFY(bloc.statusNotSaved());
        m_backend.patchRecord("users", ana, {{"status", "Set on the phone"}});
        QVERIFY(m_backend.start(port));
        QTRY_VERIFY(bloc.statusReplaced());
        QCOMPARE(bloc.state().userData->status, QStringLiteral("Set on the phone"));
        QTest::qWait(300);
        QCOMPARE(m_backend.record("users", ana).value("status").toString(),
                 QStringLiteral("Set on the phone"));
        QVERIFY(!store.read());
        // Typing again clears the notice and is sent as usual.
        bloc.setStatus(QStringLiteral("Fine, phone wins"));
        QTRY_COMPARE(m_backend.record("users", ana).value("status").toString(),
                     QStringLiteral("Fine, phone wins"));
        QVERIFY(!bloc.statusReplaced());
    }

    // The first load after sign-in meets a busy server (429): it is tried again, never before
    // the server's Retry-After, else after a doubling pause, until it loads.
    void aFailedFirstLoadIsRetriedAsTheServerAsks() {
        const QString ana = newUser("Ana");
        const QString users = QStringLiteral("/api/collections/users/records");
        const QString lists = QStringLiteral("/api/collections/friends_requests/records");
        const QList<QPair<QByteArray, QByteArray>> wait1s{{"Retry-After", "1"}};
        m_backend.failNext(users, 429, {}, "GET", wait1s);
        m_backend.failNext(users, 429, {}, "GET");
        m_backend.failNext(users, 429, {}, "GET");
        m_backend.failNext(lists, 429, {}, "GET", wait1s);
        QList<qint64> asked;
        QElapsedTimer clock;
        clock.start();
        auto counting = connect(&m_backend, &FakePocketBase::requestReceived, this,
                                [&](const QByteArray &method, const QString &path) {
                                    if (method == "GET" && path == users)
                                        asked << clock.elapsed();
                                });
        auto keyring = std::make_shared<MemoryKeyring>();
        const QJsonObject text{{"token", QString::fromLatin1(m_backend.issueToken(ana))},
                               {"model", m_backend.record("users", ana)}};
        keyring->entries.insert(
            QStringLiteral("token"),
            QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)));
        FriendsDevice device(m_backend.baseUrlText(), keyring, 30ms, 20ms, 20000ms);
        device.userBloc->setLoadRetryDelays(100ms, 400ms);
        QTRY_VERIFY(device.userBloc->isError());
        QTRY_VERIFY_WITH_TIMEOUT(device.userBloc->state().userData.has_value(), 10000);
        QTRY_VERIFY(device.userBloc->listsLoaded());
        QTRY_VERIFY(!device.userBloc->isError());
        disconnect(counting);
        QVERIFY2(asked.size() >= 4, qPrintable(QString::number(asked.size())));
        // After the Retry-After of one second, then the short doubling pauses.
        QVERIFY2(asked[1] - asked[0] >= 950, qPrintable(QString::number(asked[1] - asked[0])));
        QVERIFY2(asked[3] - asked[1] < 950, qPrintable(QString::number(asked[3] - asked[1])));
    }

    // "Load data failed" goes as soon as the app has reloaded by itself (here after the live
    // connection came back), without a pull.
    void loadErrorGoesWhenTheAppReloadsByItself() {
        const QString ana = newUser("Ana");
        auto device = deviceFor(ana);
        UserBloc &bloc = *device->userBloc;
        bloc.setLoadRetryDelays(60000ms, 60000ms); // only the reconnect reloads
        QTRY_VERIFY(m_backend.realtimeUsers().contains(ana));
        const quint16 port = m_backend.port();
        m_backend.stop();
        bloc.refresh();
        QTRY_VERIFY(bloc.state().userDataFailed && bloc.state().listsFailed);
        QVERIFY(bloc.isError());
        QVERIFY(m_backend.start(port));
        QTRY_VERIFY_WITH_TIMEOUT(!bloc.isError(), 5000);
        QVERIFY(!bloc.state().userDataFailed && !bloc.state().listsFailed);
    }

    // Requests, acceptances, removals and status changes reach the other side without a pull;
    // after the live connection drops, what happened meanwhile is pulled.
    void changesArriveLive() {
        const QString ana = newUser("Ana"), bo = newUser("Bo"), cy = newUser("Cy");
        auto anaDevice = deviceFor(ana);
        auto boDevice = deviceFor(bo);
        UserBloc &anaBloc = *anaDevice->userBloc;
        UserBloc &boBloc = *boDevice->userBloc;
        // Both devices must be subscribed before the first change, or its announcement could go
        // out with nobody listening.
        QTRY_VERIFY(m_backend.realtimeUsers().contains(ana) &&
                    m_backend.realtimeUsers().contains(bo));

        anaBloc.requestFriend({{"id", bo}, {"name", "Bo"}, {"email", "bo@x"}});
        QTRY_COMPARE(idsOf(boBloc.state().requests), QStringList{ana});
        QCOMPARE(boBloc.state().requests.first().name, QStringLiteral("Ana"));

        boBloc.acceptFriend(ana);
        QTRY_COMPARE(idsOf(anaBloc.state().friends), QStringList{bo});
        QVERIFY(anaBloc.state().myRequests.isEmpty());

        boBloc.setStatus(QStringLiteral("Live now"));
        QTRY_COMPARE(anaBloc.state().friends.first().status, QStringLiteral("Live now"));
        m_backend.patchRecord(
            "users", bo,
            {{"place", QJsonObject{{"name", "Oslo"},
                                   {"timezone", QJsonObject{{"location", "Europe/Oslo"}}},
                                   {"address", QJsonValue()},
                                   {"location", QJsonValue()}}}});
        // The place is optional and may still be unset while this is polled; value_or supplies an
        // empty one instead of reading a missing value. Once the name matches, the place is known
        // to be set and the next check can use it directly.
        QTRY_COMPARE(anaBloc.state().friends.first().place.value_or(UserPlace()).name,
                     std::optional<QString>(QStringLiteral("Oslo")));
        QCOMPARE(anaBloc.state().friends.first().place->timezone.location(),
                 QStringLiteral("Europe/Oslo"));

        anaBloc.removeFriend(bo);
        QTRY_VERIFY(boBloc.state().friends.isEmpty());

        // A stranger's changes never reach Ana.
        m_backend.patchRecord("users", cy, {{"status", "Secret"}});

        // The connection drops; a request made meanwhile arrives through the pull.
        m_backend.dropRealtimeClients();
        m_backend.addFriendRequest(cy, bo); // announced to nobody
        // Bo's device was not connected when the record was added, so the request can only appear
        // because the bloc reloads after the drop.
        QTRY_COMPARE(idsOf(boBloc.state().requests), QStringList{cy});
        QTRY_VERIFY(m_backend.realtimeUsers().contains(ana) &&
                    m_backend.realtimeUsers().contains(bo));
        // Checked last, after both devices are connected again: neither the removed friend nor
        // anything of Cy's has turned up in Ana's lists.
        QVERIFY(anaBloc.state().friends.isEmpty() && anaBloc.state().requests.isEmpty());
    }

    // A load answered from data older than a live change does not undo it: the change goes back
    // over the lists that arrive after it.
    void aLiveChangeOutlivesAnOlderLoad() {
        const QString ana = newUser("Ana"), bo = newUser("Bo");
        m_backend.addFriendRequest(ana, bo);
        auto anaDevice = deviceFor(ana);
        auto boDevice = deviceFor(bo);
        UserBloc &anaBloc = *anaDevice->userBloc;
        UserBloc &boBloc = *boDevice->userBloc;
        QTRY_COMPARE(idsOf(anaBloc.state().myRequests), QStringList{bo});
        QTRY_COMPARE(idsOf(boBloc.state().requests), QStringList{ana});
        QTRY_VERIFY(m_backend.realtimeUsers().contains(ana));

        // Holds back only Ana's list answers. Bo's requests and Ana's live connection go on
        // working, which the acceptance below relies on.
        m_backend.holdAnswers(QStringLiteral("/api/collections/friends_requests/records"), "GET",
                              ana);
        // Called directly, because the helper would wait for the end of a load that cannot finish
        // while its answers are held.
        anaBloc.refresh();
        QTRY_COMPARE(m_backend.heldCount(), 3); // friends, requests, my requests: all before
        boBloc.acceptFriend(ana);
        // The new friend shows up while the load is still waiting, so it came over the live
        // connection.
        QTRY_COMPARE(idsOf(anaBloc.state().friends), QStringList{bo});
        m_backend.releaseHeld();
        QTRY_VERIFY(!anaBloc.state().isLoading);
        // The released answers still describe Bo as asked and not as a friend; taken as they are,
        // they would empty friends and put Bo back into myRequests.
        QCOMPARE(idsOf(anaBloc.state().friends), QStringList{bo});
        QVERIFY(anaBloc.state().myRequests.isEmpty());
    }

    // Where the rules show a pending requester only as the directory does (name, e-mail,
    // avatar), the friend just accepted shows complete at once: status and place come with the
    // accept's answer. A request of mine to them, left over from both asking, goes.
    void aFriendJustAcceptedIsCompleteAtOnce() {
        const CollectionSpec &usersSpec = *findCollection("users");
        const QString hidden = kUsersSeenByFriendsOnly;
        m_backend.setRule("users", "listRule", hidden);
        m_backend.setRule("users", "viewRule", hidden);
        auto restore = qScopeGuard([&] {
            m_backend.setRule("users", "listRule", usersSpec.listRule);
            m_backend.setRule("users", "viewRule", usersSpec.viewRule);
        });
        const QString ana = newUser("Ana"), bo = newUser("Bo");
        m_backend.patchRecord(
            "users", ana,
            {{"status", "Packing"},
             {"place", QJsonObject{{"name", "Lima"},
                                   {"timezone", QJsonObject{{"location", "America/Lima"}}},
                                   {"address", QJsonValue()},
                                   {"location", QJsonValue()}}}});
        m_backend.addFriendRequest(ana, bo);
        m_backend.addFriendRequest(bo, ana); // both asked (another client, or at once)
        auto boDevice = deviceFor(bo);
        UserBloc &boBloc = *boDevice->userBloc;
        QTRY_COMPARE(idsOf(boBloc.state().requests), QStringList{ana});
        QVERIFY(!boBloc.state().requests.first().place);
        QCOMPARE(idsOf(boBloc.state().myRequests), QStringList{ana});

        // Every state that shows Ana as a friend shows all of her (the live change and the
        // accept's own answer may come in either order).
        int shown = 0, incomplete = 0;
        connect(&boBloc, &BlocBase::stateChanged, this, [&] {
            for (const auto &user : boBloc.state().friends) {
                ++shown;
                if (user.status != QLatin1String("Packing") || !user.place ||
                    user.place->timezone.location() != QLatin1String("America/Lima"))
                    ++incomplete;
            }
        });
        boBloc.acceptFriend(ana);
        QTRY_VERIFY(shown > 0 && boBloc.state().busy.isEmpty());
        QTest::qWait(100);
        QCOMPARE(incomplete, 0);
        QCOMPARE(idsOf(boBloc.state().friends), QStringList{ana});
        QTRY_VERIFY(boBloc.state().myRequests.isEmpty());
        const auto between = recordsBetween(ana, bo);
        QCOMPARE(between.size(), 1);
        QCOMPARE(between.first().value("from").toString(), ana);
        QCOMPARE(between.first().value("status").toString(), QStringLiteral("approved"));
        boBloc.disconnect(this);
    }

    // Lists longer than a page are read page after page, with no request per record.
    void longListsArePaged() {
        // A backend of its own keeps these 1850 extra users out of the shared one, and its log
        // holds just the requests of this one device.
        FakePocketBase backend;
        QVERIFY(backend.start());
        const QString me = backend.addUser({.email = "me@example.com", .name = "Me"});
        QStringList friends, requests, asked;
        for (int i = 0; i < 1100; ++i) {
            const QString id = backend.addUser({.email = QStringLiteral("f%1@example.com").arg(i),
                                                .name = QStringLiteral("F%1").arg(i)});
            friends << id;
            // Half of them asked me, half were asked by me.
            if (i % 2)
                backend.addFriendRequest(id, me, QStringLiteral("approved"));
            else
                backend.addFriendRequest(me, id, QStringLiteral("approved"));
        }
        for (int i = 0; i < 520; ++i) {
            const QString id = backend.addUser({.email = QStringLiteral("r%1@example.com").arg(i),
                                                .name = QStringLiteral("R%1").arg(i)});
            requests << id;
            backend.addFriendRequest(id, me);
        }
        for (int i = 0; i < 230; ++i) {
            const QString id = backend.addUser({.email = QStringLiteral("a%1@example.com").arg(i),
                                                .name = QStringLiteral("A%1").arg(i)});
            asked << id;
            backend.addFriendRequest(me, id);
        }
        auto device = deviceFor(me, backend);
        const UserBlocState state = device->userBloc->state();
        QCOMPARE(idsOf(state.friends), friends);
        QCOMPARE(idsOf(state.requests), requests);
        const QStringList mine = idsOf(state.myRequests);
        QCOMPARE(QSet<QString>(mine.begin(), mine.end()),
                 QSet<QString>(asked.begin(), asked.end()));

        // The three lists are read from the same path and differ only in their filter, so grouping
        // by filter gives the pages read for each list.
        QMap<QString, QStringList> pagesByFilter;
        int directoryQueries = 0;
        for (const auto &request : backend.requests()) {
            if (request.method != "GET")
                continue;
            if (request.path == "/api/collections/search_users/records")
                ++directoryQueries;
            if (request.path != "/api/collections/friends_requests/records")
                continue;
            QVERIFY(request.queryValue("perPage").toInt() <= 500);
            pagesByFilter[request.queryValue("filter")] << request.queryValue("page");
        }
        // Each list must start at page 1 and go up without gaps or repeats: a list read in three
        // requests has to show exactly 1, 2, 3.
        for (const QStringList &pages : pagesByFilter) {
            QStringList expected;
            for (int page = 1; page <= pages.size(); ++page)
                expected << QString::number(page);
            QCOMPARE(pages, expected);
        }
        const QList<QStringList> pageLists = pagesByFilter.values();
        QCOMPARE(pageLists.size(), 3);
        int pagesRead = 0;
        for (const QStringList &pages : pageLists)
            pagesRead += int(pages.size());
        // At no more than 500 records a page, 1100 friends take 500 + 500 + 100, 520 requests take
        // 500 + 20, and 230 fit on one page: six requests in all.
        QCOMPARE(pagesRead, 3 + 2 + 1); // 1100 friends, 520 asking me, 230 asked by me
        // The limit is one directory query per list, however many records the lists have; the
        // count is printed if it is exceeded.
        QVERIFY2(directoryQueries <= 3, qPrintable(QString::number(directoryQueries)));
    }
};

// Runs the private slots as tests in the order they are declared, with a core application and no
// GUI. The moc file has to be included after the class because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestFriendsState)
#include "test_friends_state.moc"
