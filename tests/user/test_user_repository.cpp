// Friend records: mapping, the filters the store sends, its failure table, and the state
// containers' own rules (remove put back, status debounce, search hiding, place publishing).

#include "collections.h"
#include "fake_pocketbase.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/client/record_model.h"
#include "friends_device.h"
#include "memory_keyring.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QJsonDocument>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace hourlune;
using namespace hourlune::test;
using namespace std::chrono_literals;

namespace {

// Keeps object keys in the order they are written. Malformed text throws nlohmann's own parse
// error, which is not a Failure, so a typo in a test string cannot pass for the mapping failure a
// test expects.
nlohmann::ordered_json json(const char *text) {
    return nlohmann::ordered_json::parse(text);
}

// A store whose every answer is scripted; counts the status updates.
class ScriptedUsers final : public UserRepository {
public:
    // The default id matches no backend user. A test that needs the store and the signed-in
    // session to agree overwrites it with the real id first.
    UserEntity me{QStringLiteral("me"), {}, QStringLiteral("Me"), {}, {}, {}};
    QList<UserEntity> friends, requests;
    QList<SearchUser> myRequests, found;
    // Read after removeFriend has waited, so the failure arrives once the caller has already moved
    // on.
    bool failRemove = false;
    // Every user handed to updateUserData, in call order. The size tells how many writes were sent
    // and the last entry what the latest one held.
    QList<PocketBaseUser> updates;

    QCoro::Task<UserEntity> getUserData() override {
        auto copy = me;
        co_return copy;
    }
    QCoro::Task<> updateUserData(PocketBaseUser user) override {
        updates << user;
        co_return;
    }
    // Copies: QCoro moves out of a member named in co_return.
    QCoro::Task<QList<UserEntity>> getFriends() override {
        auto copy = friends;
        co_return copy;
    }
    QCoro::Task<QList<UserEntity>> getRequests() override {
        auto copy = requests;
        co_return copy;
    }
    QCoro::Task<QList<SearchUser>> getMyRequests() override {
        auto copy = myRequests;
        co_return copy;
    }
    // Answers without touching myRequests, so a request that shows up in the bloc's state
    // afterwards was put there by the bloc and not read back from this store.
    QCoro::Task<FriendRequestResult> requestFriend(SearchUser) override {
        co_return FriendRequestResult::Requested;
    }
    QCoro::Task<std::optional<UserEntity>> acceptFriendRequest(UserEntity) override {
        co_return std::nullopt;
    }
    QCoro::Task<> rejectFriendRequest(UserEntity) override { co_return; }
    QCoro::Task<> cancelFriendRequest(SearchUser) override { co_return; }
    // The 10 ms wait suspends the coroutine and opens a window in which the friend is already gone
    // from the list but the store has not answered. The timer lives in the coroutine frame, so it
    // survives the suspension.
    QCoro::Task<> removeFriend(UserEntity) override {
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(10);
        co_await timer;
        if (failRemove)
            throw Failure(QStringLiteral("remove failed"));
    }
    QCoro::Task<QList<SearchUser>> searchUsers(QString) override {
        auto copy = found;
        co_return copy;
    }
};

// Satisfies AuthBloc's constructor. The session itself comes from signedInAs, and no test here
// goes through a login.
class FixedAuth final : public AuthRepository {
public:
    QCoro::Task<QString> loginByGoogle() override { co_return QStringLiteral("t.o.k"); }
    QCoro::Task<> logout() override { co_return; }
};

// The name is the id in upper case, so "a" gives "A"; the remaining fields stay empty. A
// PocketBaseUser built from it therefore carries an empty status and no place.
UserEntity user(const QString &id) {
    return UserEntity{id, {}, id.toUpper(), {}, {}, {}};
}

} // namespace

// One backend and three users serve the whole run, while friend records, the request log and the
// diagnostics log are emptied before each test. The class is declared in a .cpp file, so its moc
// output has to be included at the end of that same file.
class TestUserRepository : public QObject {
    Q_OBJECT

private:
    // Deleted with the test object, taking along whatever settings were written during the run.
    QTemporaryDir m_settingsDir;
    FakePocketBase m_backend;
    // Ids handed out by the backend in initTestCase. Filters and avatar URLs contain them, so
    // expected strings are built from these members instead of being written out.
    QString m_ana, m_bo, m_cy;

    // A repository signed in as `userId` (token issued directly).
    std::unique_ptr<PocketBaseRepository> signedInAs(const QString &userId) {
        // Filled before the repository is created, so the session is already there to be read and
        // no login request is needed. It is shared because the options hold it as well.
        auto keyring = std::make_shared<MemoryKeyring>();
        // The stored session is one JSON object with the token and the complete user record, kept
        // as compact text under the single key "token".
        const QJsonObject text{{"token", QString::fromLatin1(m_backend.issueToken(userId))},
                               {"model", m_backend.record("users", userId)}};
        keyring->entries.insert(
            QStringLiteral("token"),
            QString::fromUtf8(QJsonDocument(text).toJson(QJsonDocument::Compact)));
        PocketBaseOptions options;
        options.baseUrl = m_backend.baseUrlText();
        options.keyring = keyring;
        options.useBuildBaseUrl = false;
        auto repository = std::make_unique<PocketBaseRepository>(options);
        // Waits for what the repository has queued before handing it over. Tests clear the request
        // log soon after this call and then count or index what follows, so late start-up work
        // would disturb them.
        test::await(repository->flush());
        return repository;
    }

private Q_SLOTS:
    void initTestCase() {
        // Format and path are set before any repository exists, because QSettings applies them
        // just to objects created afterwards. User-scope settings then land in the temporary
        // directory instead of the developer's own profile.
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        // A default-constructed QSettings derives its file name from these two names.
        QCoreApplication::setOrganizationName(QStringLiteral("HourluneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("user-repository"));
        // An exception that reaches this handler has no further effect. The remove test throws on
        // purpose and looks for its trace in the Log instead.
        setUncaughtHandler([](std::exception_ptr, const QString &) {});
        // A failure here makes Qt Test skip all test functions, which is right because they share
        // this server.
        QVERIFY(m_backend.start());
        // Ana is the one with an avatar file, so reading her record also checks how a file name
        // becomes a URL.
        m_ana = m_backend.addUser({.email = QStringLiteral("ana@example.com"),
                                   .name = QStringLiteral("Ana"),
                                   .avatar = QStringLiteral("ana_1.png")});
        m_bo = m_backend.addUser(
            {.email = QStringLiteral("bo@example.com"), .name = QStringLiteral("Bo")});
        m_cy = m_backend.addUser(
            {.email = QStringLiteral("cy@example.com"), .name = QStringLiteral("Cy")});
    }
    // Qt Test calls this before each test function and again before each data row. Users are kept,
    // since the id members must stay valid for the whole run; a change made to a user record
    // therefore carries over to later tests unless the test undoes it.
    void init() {
        for (const auto &record : m_backend.records("friends_requests"))
            m_backend.removeRecord("friends_requests", record.value("id").toString());
        m_backend.clearRequests();
        // The log is one instance for the whole process, so entries from an earlier row would
        // otherwise satisfy or break the checks of the next.
        Log::instance().clear();
    }

    // Rows stream their values in the order of these columns. The types have to match too: a plain
    // string literal is stored as a QString, which is why those columns are declared that way.
    void userFromMap_data() {
        QTest::addColumn<QString>("map");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("email");
        QTest::addColumn<bool>("hasPlace");
        QTest::addColumn<QString>("placeZone");
        QTest::addColumn<bool>("mappingErrorLogged");
        QTest::newRow("no status, email, avatar") << R"({"id":"a","name":"A"})"
                                                  << ""
                                                  << "" << false << "" << false;
        QTest::newRow("place with zone only")
            << R"({"id":"a","name":"A","status":"s","email":"e","place":{"name":"X","timezone":{"location":"Asia/Tokyo"},"address":null,"location":null}})"
            << "s"
            << "e" << true << "Asia/Tokyo" << false;
        QTest::newRow("place without timezone: none, not an error")
            << R"({"id":"a","name":"A","place":{"name":"X"}})"
            << ""
            << "" << false << "" << false;
        QTest::newRow("place not an object: logged, none")
            << R"({"id":"a","name":"A","place":"Tokyo"})"
            << ""
            << "" << false << "" << true;
    }
    void userFromMap() {
        QFETCH(QString, map);
        QFETCH(QString, status);
        QFETCH(QString, email);
        QFETCH(bool, hasPlace);
        QFETCH(QString, placeZone);
        QFETCH(bool, mappingErrorLogged);
        const auto read = PocketBaseUser::fromMap(nlohmann::ordered_json::parse(map.toStdString()));
        QCOMPARE(read.status, status);
        QCOMPARE(read.email, email);
        // No row has an avatar key, so this shows that a missing one reads as empty text and does
        // not fail the record.
        QCOMPARE(read.avatar, QString());
        // A mismatch leaves the test here, so the block below dereferences the place only when it
        // is really set.
        QCOMPARE(read.place.has_value(), hasPlace);
        if (hasPlace) {
            QCOMPARE(read.place->timezone.location(), placeZone);
            // The place id is not part of the map, so it stays empty whatever the backend sent.
            QCOMPARE(read.place->id, QString());
            QVERIFY(!read.place->address && !read.place->location);
        }
        // Checked in both directions: the malformed place must leave an error entry, and a place
        // that is merely incomplete must leave none.
        bool logged = false;
        for (const auto &entry : Log::instance().entries())
            logged = logged || (entry.message == QLatin1String("ERROR MAPPING PLACE") &&
                                entry.level >= LogLevel::Error);
        QCOMPARE(logged, mappingErrorLogged);
    }

    // Other people's text on screen: no override or embedding of theirs is honoured, and
    // right-to-left text is isolated from what surrounds it.
    void othersTextIsBidiIsolated_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // U+2068 (first strong isolate) and U+2069 (pop directional isolate). The pair lets the
        // enclosed text choose its own direction without reordering its neighbours.
        const QString fsi(QChar(0x2068)), pdi(QChar(0x2069));
        QTest::newRow("plain") << "Ana Lindqvist"
                               << "Ana Lindqvist";
        QTest::newRow("right-to-left override")
            << QString::fromUtf8("\u202Eexe.evil") << QString::fromUtf8("exe.evil");
        // Both the override and the character that ends it are dropped. What remains is plain
        // left-to-right text, so no isolate pair is put around it.
        QTest::newRow("override ended early")
            << QString::fromUtf8("a\u202Ebc\u202Cd") << QString::fromUtf8("abcd");
        // Isolates that come with the text are removed as well. Left in, an unmatched one could
        // close the wrapper early or stay open past the end of the text.
        QTest::newRow("their own isolates")
            << QString::fromUtf8("x\u2067y\u2069\u2066z") << QString::fromUtf8("xyz");
        QTest::newRow("hebrew") << QString::fromUtf8("שלום")
                                << fsi + QString::fromUtf8("שלום") + pdi;
        // The embedding marks go first, then one pair is put around the whole text, including the
        // trailing digit.
        QTest::newRow("arabic with an embedding")
            << QString::fromUtf8("\u202Bمرحبا\u202C 1") << fsi + QString::fromUtf8("مرحبا 1") + pdi;
        // Isolating is idempotent: text that passes through twice keeps one pair instead of
        // gaining a second.
        QTest::newRow("already shown once")
            << fsi + QString::fromUtf8("שלום") + pdi << fsi + QString::fromUtf8("שלום") + pdi;
    }
    void othersTextIsBidiIsolated() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(isolatedText(text), shown);
        // The same text serves as name and status, so one row covers both fields.
        UserEntity someone{QStringLiteral("id"), {}, text, text, {}, {}};
        QCOMPARE(userToVariant(someone).value("name").toString(), shown);
        QCOMPARE(userToVariant(someone).value("status").toString(), shown);
        // The own record keeps its status as stored: it is edited.
        QCOMPARE(userToVariant(someone, false).value("status").toString(), text);
        QCOMPARE(searchUserToVariant(SearchUser{"id", text, "e@x", {}}).value("name").toString(),
                 shown);
    }

    void recordsMapAndFailToMap() {
        // Only a record without a text id cannot be read at all; a bad name costs the name.
        QVERIFY_THROWS_EXCEPTION(Failure, PocketBaseUser::fromMap(json(R"({"id":1,"name":"A"})")));
        QCOMPARE(PocketBaseUser::fromMap(json(R"({"id":"a","name":1})")).name, QString());
        // Search users are held to a stricter shape. This map has neither email nor avatar and is
        // refused, while the same kind of map is accepted for a PocketBaseUser in the first row of
        // userFromMap.
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 PocketBaseSearchUser::fromMap(json(R"({"id":"a","name":"A"})")));
        const auto record =
            RecordModel::fromJson(json(R"({"id":"u1","name":"A","avatar":"a b.png","email":"e"})"));
        const auto read = PocketBaseUser::fromPocketBase(record, QStringLiteral("http://h"));
        // The URL is base, collection segment, record id and file name. The file name is
        // percent-encoded, so "a b.png" becomes "a%20b.png"; the record names no collection here,
        // so that segment does not come from it.
        QCOMPARE(read.avatar, QStringLiteral("http://h/api/files/_pb_users_auth_/u1/a%20b.png"));
        const auto search = PocketBaseSearchUser::fromPocketBase(
            RecordModel::fromJson(json(R"({"id":"u2","name":"B","email":"b","avatar":""})")),
            QStringLiteral("http://h"));
        // An empty file name means no avatar. It must not turn into a URL that ends after the
        // record id.
        QCOMPARE(search.avatar, std::nullopt);
        // toMap order, and the place in its backend form.
        PocketBaseUser withPlace = read;
        // Just the zone is set, so the expected text shows that the unset name, address and
        // location are written as explicit nulls and not left out.
        UserPlace place;
        place.timezone = Timezone(QStringLiteral("Europe/Paris"));
        withPlace.place = place;
        // The adjacent literals form one string. Comparing the dumped text instead of parsed
        // objects makes the key order part of the check, because an ordered_json writes keys in
        // the order they were inserted.
        const char *expected =
            R"({"id":"u1","email":"e","avatar":"http://h/api/files/_pb_users_auth_/u1/a%20b.png",)"
            R"("name":"A","status":"","place":{"name":null,"timezone":{"location":"Europe/Paris"},)"
            R"("address":null,"location":null}})";
        QCOMPARE(withPlace.toMap().dump(), std::string(expected));
    }

    void filtersReadAsWritten() {
        auto pocketBase = signedInAs(m_ana);
        PocketBaseUserRepository users(*pocketBase);
        // Ana is the sender of one record and the receiver of the other, so each list has
        // something to find and something it must leave out.
        m_backend.addFriendRequest(m_ana, m_bo, QStringLiteral("requested"));
        m_backend.addFriendRequest(m_cy, m_ana, QStringLiteral("approved"));
        m_backend.clearRequests();

        const auto me = test::await(users.getUserData());
        QCOMPARE(me.id, m_ana);
        QCOMPARE(me.avatar,
                 m_backend.baseUrlText() + "/api/files/_pb_users_auth_/" + m_ana + "/ana_1.png");
        const auto friends = test::await(users.getFriends());
        QCOMPARE(friends.size(), 1);
        QCOMPARE(friends.first().id, m_cy); // Ana is "to": the friend is the expanded "from"
        // Ana's pending record to Bo is outgoing, so it must not show up among the requests she
        // has received.
        QVERIFY(test::await(users.getRequests()).isEmpty());
        const auto mine = test::await(users.getMyRequests());
        QCOMPARE(mine.size(), 1);
        QCOMPARE(mine.first().id, m_bo);

        // Four reads cause five requests: getMyRequests first finds the records and then looks up
        // the users they point to. The indexes below rely on that order.
        const auto sent = m_backend.requests();
        QStringList filters;
        for (const auto &request : sent)
            filters << request.queryValue(QStringLiteral("filter"));
        // The id with its quotes. QString::arg replaces every occurrence of the same placeholder,
        // so one argument fills both sides of the friends filter.
        const QString me_ = QStringLiteral("\"%1\"").arg(m_ana);
        QCOMPARE(
            filters,
            (QStringList{QStringLiteral("id = %1").arg(me_),
                         QStringLiteral("(from = %1 || to = %1) && status = \"approved\"").arg(me_),
                         QStringLiteral("to = %1 && status = \"requested\"").arg(me_),
                         QStringLiteral("from = %1 && status = \"requested\"").arg(me_),
                         QStringLiteral("id = \"%1\"").arg(m_bo)}));
        QCOMPARE(sent[1].queryValue(QStringLiteral("expand")), QStringLiteral("from,to"));
        QCOMPARE(sent[2].queryValue(QStringLiteral("expand")), QStringLiteral("to,from"));
        // The first step of getMyRequests needs nothing but the receivers' ids. The second step,
        // checked next, reads whole user records and so must not restrict the fields.
        QCOMPARE(sent[3].queryValue(QStringLiteral("fields")), QStringLiteral("to"));
        QVERIFY(!sent[4].hasQueryItem(QStringLiteral("fields")));

        // Actions on the other side use the other id.
        m_backend.clearRequests();
        // The record is looked up by filter before it is deleted, so the first request in the log
        // is the one that carries the filter.
        test::await(users.cancelFriendRequest(SearchUser{m_bo, {}, {}, {}}));
        QCOMPARE(
            m_backend.requests().first().queryValue(QStringLiteral("filter")),
            QStringLiteral("to = \"%1\" && from = %2 && status = \"requested\"").arg(m_bo, me_));
        m_backend.clearRequests();
        // A friendship may have been started by either side, so the filter covers both directions.
        // Here Cy was the sender, and the second half is what matches.
        test::await(users.removeFriend(user(m_cy)));
        QCOMPARE(m_backend.requests().first().queryValue(QStringLiteral("filter")),
                 QStringLiteral("(from = %2 && to = \"%1\") || (from = \"%1\" && to = %2)")
                     .arg(m_cy, me_));
        // Shows that both actions really deleted their record: the pending one to Bo and the
        // approved one from Cy.
        QVERIFY(m_backend.records("friends_requests").isEmpty());
    }

    void failureTable() {
        auto pocketBase = signedInAs(m_ana);
        PocketBaseUserRepository users(*pocketBase);
        m_backend.clearRequests();
        // No outgoing requests: exactly one request.
        QVERIFY(test::await(users.getMyRequests()).isEmpty());
        // With no receivers found, the second lookup seen in filtersReadAsWritten is skipped.
        // Sending it would mean a filter without any id.
        QCOMPARE(m_backend.requests().size(), 1);
        // A failed list is a failure, never an empty list.
        m_backend.failNext(QStringLiteral("/api/collections/friends_requests/records"), 500);
        QVERIFY_THROWS_EXCEPTION(PocketBaseError, test::await(users.getFriends()));
        // Actions pass failures on; an empty page is one.
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(users.acceptFriendRequest(user(m_bo))));
        // init has emptied the collection, so there is no request from Bo to reject.
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(users.rejectFriendRequest(user(m_bo))));
        m_backend.failNext(QStringLiteral("/api/collections/search_users/records"), 500);
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(users.searchUsers(QStringLiteral("a"))));
        // A refused update fails (and is logged at error level): a status over the schema's
        // 200 characters is refused by the backend.
        Log::instance().clear();
        PocketBaseUser tooLong(user(m_ana));
        // One character over the limit of 200, the shortest text that is refused.
        tooLong.status = QString(201, QLatin1Char('x'));
        try {
            // Reaching the next line means that the refusal was swallowed. The typed catch then
            // gives access to the status code and to the backend's per-field error code.
            test::await(users.updateUserData(tooLong));
            QFAIL("a refused status was taken as saved");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 400);
            QCOMPARE(QString::fromStdString(error.response()["data"]["status"]["code"]),
                     QStringLiteral("validation_max_text_constraint"));
        }
        QVERIFY(!Log::instance().entries().empty());
        QCOMPARE(Log::instance().entries().back().level, LogLevel::Error);
        // A refused update changes nothing: the stored status is still empty.
        QCOMPARE(m_backend.record("users", m_ana).value("status").toString(), QString());
        // An update without a place sends only the status (an empty one too).
        m_backend.clearRequests();
        // This user has a name as well (the upper-cased id), so the key list also shows that other
        // fields are not sent along.
        test::await(users.updateUserData(PocketBaseUser(user(m_ana))));
        QCOMPARE(QJsonDocument::fromJson(m_backend.requests().first().body).object().keys(),
                 QStringList{"status"});
        // Search finds one person by the whole address, trimmed; never the signed-in user; part
        // of an address or blank text finds nobody (blank text sends nothing).
        const QString dee = m_backend.addUser(
            {.email = QStringLiteral("dee@example.com"), .name = QStringLiteral("Dee")});
        // Leading spaces and a trailing tab are both stripped; the request log below shows the
        // address as it was sent.
        const auto found = test::await(users.searchUsers(QStringLiteral("  dee@example.com\t")));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found.first().id, dee);
        const auto search = m_backend.requests("GET", "/api/collections/search_users/records");
        // The address travels as its own query parameter and not inside a filter expression.
        QCOMPARE(search.last().queryValue("email"), QStringLiteral("dee@example.com"));
        // Ana's record exists under exactly this address, so the empty result comes from leaving
        // out the signed-in user and not from a failed match.
        QVERIFY(test::await(users.searchUsers(QStringLiteral("ana@example.com"))).isEmpty());
        QVERIFY(test::await(users.searchUsers(QStringLiteral("example.com"))).isEmpty());
        m_backend.clearRequests();
        QVERIFY(test::await(users.searchUsers(QStringLiteral("   "))).isEmpty());
        QVERIFY(m_backend.requests().isEmpty());
        // Signed out: _getMe fails, and so do lists and actions.
        test::await(pocketBase->pb())->authStore().clear();
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(users.getRequests()));
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 test::await(users.requestFriend(SearchUser{m_bo, {}, {}, {}})));
    }

    // With rules that hide a pending requester (and a friend whose record cannot be read), the
    // record still counts: its user comes from the directory instead.
    void recordsWithoutTheirExpandedSideStayInTheLists() {
        // Both the list and the view rule are replaced, so Ana's record can be reached neither by
        // expanding the request nor by reading it directly.
        const QString hidden = kUsersSeenByFriendsOnly;
        m_backend.setRule("users", "listRule", hidden);
        m_backend.setRule("users", "viewRule", hidden);
        // The backend is shared, and a failed comparison returns from the test early. The guard
        // restores the declared rules on every way out, so later tests do not run with the hiding
        // ones.
        auto restore = qScopeGuard([this] {
            const CollectionSpec &users = *findCollection("users");
            m_backend.setRule("users", "listRule", users.listRule);
            m_backend.setRule("users", "viewRule", users.viewRule);
        });
        m_backend.addFriendRequest(m_ana, m_bo, QStringLiteral("requested"));
        auto pocketBase = signedInAs(m_bo);
        PocketBaseUserRepository users(*pocketBase);
        const auto requests = test::await(users.getRequests());
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().id, m_ana);
        QCOMPARE(requests.first().name, QStringLiteral("Ana"));
        QCOMPARE(requests.first().email, QStringLiteral("ana@example.com"));
        QCOMPARE(requests.first().avatar,
                 m_backend.baseUrlText() + "/api/files/_pb_users_auth_/" + m_ana + "/ana_1.png");
        QVERIFY(!requests.first().place);

        // A friend whose name cannot be read costs only the name (the card stays, so they can
        // be removed).
        const QString broken = m_backend.addUser(
            {.email = QStringLiteral("broken@example.com"), .name = QStringLiteral("B")});
        // Stores a number where text belongs, written straight to the backend because the user was
        // created with a proper name.
        m_backend.patchRecord("users", broken, {{"name", 7}});
        m_backend.addFriendRequest(broken, m_bo, QStringLiteral("approved"));
        m_backend.addFriendRequest(m_cy, m_bo, QStringLiteral("approved"));
        const auto friends = test::await(users.getFriends());
        // The unreadable record keeps its position; the list follows the order in which the two
        // requests were added.
        QCOMPARE(idsOf(friends), (QStringList{broken, m_cy}));
        QCOMPARE(friends.first().name, QString());
        // init leaves users in place, so this one is removed by the test that made it.
        m_backend.removeRecord("users", broken);
    }

    // One hostile friend's unreadable field costs only that field of that friend: the lists
    // load, the other fields and every other card stay, and it is logged once however often
    // the lists are read.
    void unreadableFieldCostsOnlyThatField_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<QString>("logged");
        // Wraps a 1 in the given number of levels: nested(2, "[", "]") gives [[1]].
        const auto nested = [](int depth, const char *open, const char *close) {
            QByteArray text;
            for (int i = 0; i < depth; ++i)
                text += open;
            text += "1";
            for (int i = 0; i < depth; ++i)
                text += close;
            return text;
        };
        // The server takes a place of up to 4 KiB: 95 levels are 290 bytes.
        QTest::newRow("place 95 levels deep")
            << "place" << nested(95, "{\"a\":", "}") << "ERROR MAPPING PLACE";
        QTest::newRow("place 1000 arrays deep")
            << "place" << nested(1000, "[", "]") << "ERROR MAPPING PLACE";
        // The zone by itself is readable, but the over-deep neighbour costs the whole place: no
        // partial place is kept.
        QTest::newRow("place with a deep member")
            << "place"
            << R"({"timezone":{"location":"Asia/Tokyo"},"x":)" + nested(1000, "[", "]") + "}"
            << "ERROR MAPPING PLACE";
        QTest::newRow("place a string")
            << "place" << QByteArray(R"("Tokyo")") << "ERROR MAPPING PLACE";
        // A zone that is not text counts as no zone. As with a missing timezone, the place is
        // dropped without an error entry, hence the empty expected message.
        QTest::newRow("place zone a number")
            << "place" << QByteArray(R"({"timezone":{"location":5}})") << "";
        // Unreadable coordinates also drop the whole place, valid zone included, and again without
        // an error entry.
        QTest::newRow("place coordinates text")
            << "place"
            << QByteArray(
                   R"({"timezone":{"location":"Asia/Tokyo"},"location":{"latitude":"x","longitude":1}})")
            << "";
        // The plain text fields share one message; the field's name is looked for in the error
        // text of the entry.
        QTest::newRow("name a number") << "name" << QByteArray("7") << "ERROR MAPPING USER";
        QTest::newRow("name 95 levels deep")
            << "name" << nested(95, "{\"a\":", "}") << "ERROR MAPPING USER";
        QTest::newRow("status an array")
            << "status" << QByteArray(R"(["a","b"])") << "ERROR MAPPING USER";
        QTest::newRow("email an object")
            << "email" << QByteArray(R"({"a":1})") << "ERROR MAPPING USER";
        QTest::newRow("avatar a number") << "avatar" << QByteArray("12") << "ERROR MAPPING USER";
    }
    void unreadableFieldCostsOnlyThatField() {
        QFETCH(QString, field);
        QFETCH(QByteArray, value);
        QFETCH(QString, logged);
        // Every field starts out filled, so an empty one later can only be the one that was made
        // unreadable. The email is marked visible because PocketBase otherwise withholds it from
        // other users.
        const QString hostile = m_backend.addUser(
            {.email = QStringLiteral("h@example.com"),
             .name = QStringLiteral("Hostile"),
             .avatar = QStringLiteral("h.png"),
             .status = QStringLiteral("hi"),
             .place = QJsonObject{{"name", "Oslo"},
                                  {"timezone", QJsonObject{{"location", "Europe/Oslo"}}}},
             .emailVisibility = true});
        // Runs on early returns too. The next row creates a user with the same address, so this
        // one must be gone by then.
        auto cleanup = qScopeGuard([&] { m_backend.removeRecord("users", hostile); });
        // The value may be a bare number or string, so it is parsed as a member of a small object
        // and taken out again. Text that does not parse leaves an undefined value, which the check
        // below reports as a mistake in the row.
        const QJsonValue parsed =
            QJsonDocument::fromJson("{\"v\":" + value + "}").object().value("v");
        QVERIFY2(!parsed.isUndefined(), "the value must be JSON");
        m_backend.patchRecord("users", hostile, {{field, parsed}});
        // Cy is the control: a readable card next to the unreadable one, with values that must
        // come through unchanged.
        m_backend.patchRecord(
            "users", m_cy,
            {{"status", "fine"},
             {"place", QJsonObject{{"timezone", QJsonObject{{"location", "Asia/Tokyo"}}}}}});
        // Ana gets both as friends. The third record, from the same user to Bo, is used at the end
        // to check the request list.
        m_backend.addFriendRequest(hostile, m_ana, QStringLiteral("approved"));
        m_backend.addFriendRequest(m_cy, m_ana, QStringLiteral("approved"));
        m_backend.addFriendRequest(hostile, m_bo, QStringLiteral("requested"));
        auto pocketBase = signedInAs(m_ana);
        PocketBaseUserRepository users(*pocketBase);
        const auto count = [&] {
            return std::count_if(Log::instance().entries().begin(), Log::instance().entries().end(),
                                 [](const LogEntry &entry) {
                                     return entry.level >= LogLevel::Error &&
                                            entry.message.startsWith(
                                                QLatin1String("ERROR MAPPING"));
                                 });
        };
        // The second load must give the same cards and, as the count afterwards shows, must not
        // add another log entry.
        for (int load = 0; load < 2; ++load) {
            const auto friends = test::await(users.getFriends());
            QCOMPARE(idsOf(friends), (QStringList{hostile, m_cy}));
            const UserEntity &bad = friends.first();
            QCOMPARE(bad.name, field == "name" ? QString() : QStringLiteral("Hostile"));
            QCOMPARE(bad.status, field == "status" ? QString() : QStringLiteral("hi"));
            QCOMPARE(bad.email, field == "email" ? QString() : QStringLiteral("h@example.com"));
            // Compared by emptiness, because the full URL contains the generated record id.
            QCOMPARE(bad.avatar.isEmpty(), field == "avatar");
            QCOMPARE(bad.place.has_value(), field != "place");
            const UserEntity &good = friends.last();
            QCOMPARE(good.status, QStringLiteral("fine"));
            QCOMPARE(good.place->timezone.location(), QStringLiteral("Asia/Tokyo"));
        }
        // Two loads have passed, so 1 means that the repeat was suppressed. Rows without an
        // expected message demand 0.
        QCOMPARE(count(), logged.isEmpty() ? 0 : 1);
        if (!logged.isEmpty()) {
            // The count above was 1, so the search finds an entry and the iterator can be
            // dereferenced.
            const auto it =
                std::find_if(Log::instance().entries().begin(), Log::instance().entries().end(),
                             [](const LogEntry &e) {
                                 return e.message.startsWith(QLatin1String("ERROR MAPPING"));
                             });
            QCOMPARE(it->message, logged);
            // The entry has to name the field, since the message alone does not tell a bad name
            // from a bad email.
            QVERIFY2(it->errorText.contains(field), qPrintable(it->errorText));
        }
        // The same friend asking someone else: that person's requests load too.
        auto boSide = signedInAs(m_bo);
        PocketBaseUserRepository boUsers(*boSide);
        const auto requests = test::await(boUsers.getRequests());
        QCOMPARE(idsOf(requests), QStringList{hostile});
        QCOMPARE(requests.first().place.has_value(), field != "place");
    }

    void addingSomeoneWhoAskedApprovesTheirRequest() {
        m_backend.addFriendRequest(m_ana, m_bo, QStringLiteral("requested"));
        auto pocketBase = signedInAs(m_bo);
        PocketBaseUserRepository users(*pocketBase);
        const auto result =
            test::await(users.requestFriend(SearchUser{m_ana, QStringLiteral("Ana"), {}, {}}));
        QCOMPARE(result, FriendRequestResult::Accepted);
        const auto records = m_backend.records("friends_requests");
        // Still one record, with Ana as its sender: her request was approved in place, and no
        // second one was created in the other direction.
        QCOMPARE(records.size(), 1);
        QCOMPARE(records.first().value("from").toString(), m_ana);
        QCOMPARE(records.first().value("status").toString(), QStringLiteral("approved"));
        // Nothing is pending between Bo and Cy, so the same call takes its ordinary path and
        // creates a request.
        QCOMPARE(test::await(users.requestFriend(SearchUser{m_cy, QStringLiteral("Cy"), {}, {}})),
                 FriendRequestResult::Requested);
    }

    void removeFailurePutsTheFriendBackAtTheEnd() {
        // The store, places and auth objects are declared before the blocs that refer to them.
        // Locals are destroyed in reverse order, so they outlive the blocs.
        ScriptedUsers users;
        users.friends = {user("a"), user("b"), user("c")};
        users.failRemove = true;
        StubPlaceStorage places;
        FixedAuth auth;
        auto pocketBase = signedInAs(m_ana);
        AuthBloc authBloc(auth, *pocketBase);
        UserBloc bloc(authBloc, places, users, 30ms);
        // The friends are loaded asynchronously, so the test waits for all three before it removes
        // one.
        QTRY_COMPARE(bloc.state().friends.size(), 3);
        // Drops what start-up may have logged, so the exception found below belongs to the
        // removal.
        Log::instance().clear();
        // The list shrinks within this call, before the store's 10 ms wait is over. Once the store
        // throws, the friend is appended again: a, b, c becomes b, c and then b, c, a.
        bloc.add(UserBlocEventRemoveFriend{user("a")});
        QCOMPARE(bloc.state().friends.size(), 2); // gone at once
        QTRY_COMPARE(bloc.state().friends.size(), 3);
        QCOMPARE(bloc.state().friends.last().id, QStringLiteral("a"));
        QVERIFY(std::any_of(
            Log::instance().entries().begin(), Log::instance().entries().end(),
            [](const LogEntry &entry) { return entry.kind == LogEntry::Kind::Exception; }));
        // Closed before authBloc, on which it was built.
        bloc.close();
        authBloc.close();
    }

    void signInPublishesThePlaceOnceAndStatusIsDebounced() {
        ScriptedUsers users;
        StubPlaceStorage places;
        FixedAuth auth;
        // Fixes the device's zone, so the published place does not depend on the machine that runs
        // the test.
        setLocalTimeZone(QTimeZone("Asia/Kathmandu"));
        users.me.id = m_ana; // the store reads the signed-in user
        auto pocketBase = signedInAs(m_ana);
        AuthBloc authBloc(auth, *pocketBase);
        UserBloc bloc(authBloc, places, users, 40ms);
        // Signing in leads to one write without any user action: a place holding the local zone.
        // Its name stays unset, as checked below.
        QTRY_COMPARE(users.updates.size(), 1);
        QCOMPARE(users.updates.first().place->timezone.location(),
                 QStringLiteral("Asia/Kathmandu"));
        QVERIFY(!users.updates.first().place->name);
        // Longer than the 40 ms delay given to the bloc, so a second publication would have shown
        // up by now.
        QTest::qWait(50);
        QCOMPARE(users.updates.size(), 1);

        // The three calls follow each other without returning to the event loop, so no delay can
        // run out between them. They collapse into one write with the last text, "abc".
        for (const char *text : {"a", "ab", "abc"})
            bloc.setStatus(QString::fromLatin1(text));
        QTRY_COMPARE(users.updates.size(), 2);
        QCOMPARE(users.updates.last().status, QStringLiteral("abc"));
        // Twice the delay, to catch a late write for "a" or "ab".
        QTest::qWait(80);
        QCOMPARE(users.updates.size(), 2);
        QVERIFY(!bloc.isUpdateLoading());
        bloc.close();
        authBloc.close();
    }

    void searchShowsHowEachUserRelates() {
        ScriptedUsers users;
        users.me.id = QStringLiteral("me");
        users.friends = {user("f")};
        users.requests = {user("r")};
        users.myRequests = {SearchUser{"m", "M", "m@x", {}}};
        // One hit for each relation, plus the signed-in user, who must be left out of the results.
        users.found = {SearchUser{"f", "F", "f@x", {}}, SearchUser{"r", "R", "r@x", {}},
                       SearchUser{"m", "M", "m@x", {}}, SearchUser{"me", "Me", "me@x", {}},
                       SearchUser{"s", "S", "s@x", {}}};
        StubPlaceStorage places;
        FixedAuth auth;
        auto pocketBase = signedInAs(m_ana);
        AuthBloc authBloc(auth, *pocketBase);
        UserBloc userBloc(authBloc, places, users, 30ms);
        SearchUsersBloc search(userBloc, users, 20ms);
        // Relations are worked out from the lists and the own id, so both must be loaded before
        // the search. Otherwise "me" could appear as a stranger.
        QTRY_COMPARE(userBloc.state().myRequests.size(), 1);
        QTRY_VERIFY(userBloc.state().userData.has_value());
        // Reads the rows again on every call, so one helper shows the relations both before and
        // after the friends state changes. A row looks like "f:friend".
        const auto rows = [&] {
            QStringList out;
            for (const QVariant &row : search.results())
                out << row.toMap().value("id").toString() + ':' +
                           row.toMap().value("relation").toString();
            return out;
        };
        search.search(QStringLiteral("x"));
        // Five users are found and four shown: the own record is dropped and the rest keep the
        // store's order.
        QTRY_COMPARE(search.state().results.size(), 4);
        QCOMPARE(rows(), (QStringList{"f:friend", "r:askedYou", "m:requested", "s:none"}));
        QVERIFY(!search.isLoading());
        // The relation follows the friends state without a new search.
        userBloc.requestFriend(searchUserToVariant(users.found.last()));
        QTRY_COMPARE(rows().last(), QStringLiteral("s:requested"));
        // Opening the sheet again runs the last query at once.
        users.found.append(SearchUser{"n", "N", "n@x", {}});
        search.refresh();
        // Four earlier rows plus the new "n". No text is passed to refresh, so the query has to be
        // remembered from the search above.
        QTRY_COMPARE(search.state().results.size(), 5);
        // Closed in the reverse order of construction, so no bloc loses the one it listens to
        // while it is still open.
        search.close();
        userBloc.close();
        authBloc.close();
    }
};

// Runs on a QCoreApplication, so no display is needed. The event loop it provides is what drives
// the timers, the coroutines and the local server.
QTEST_GUILESS_MAIN(TestUserRepository)
#include "test_user_repository.moc"
