// The stored sign-in: restore at start, refresh or clear, keyring and preferences, write order.

#include "fake_pocketbase.h"
#include "features/diagnostics/log.h"
#include "features/user/bloc/auth/auth_bloc.h"
#include "features/user/data/client/completer.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/repositories/pocketbase_auth_repository.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/data/repositories/pocketbase_user_repository.h"
#include "features/user/data/storage/keyring.h"
#include "memory_keyring.h"
#include "support/await.h"

#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <QUuid>
#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace hourlune;
using namespace hourlune::test;
using namespace std::chrono_literals;

namespace {

// Keyring whose jobs take a while, to show that writes never overlap.
class SlowKeyring final : public Keyring {
public:
    // Holds a start and an end mark for each write and remove. Two jobs running at once would show
    // up as two starts in a row.
    QStringList events;
    QHash<QString, QString> entries;
    bool busy = false;
    bool overlapped = false;

    // busy is still true when a second job enters during the wait, and overlapped then stays true
    // for the rest of the run. The text is taken by value because the coroutine uses it again
    // after suspending.
    QCoro::Task<> step(QString what) {
        overlapped = overlapped || busy;
        busy = true;
        events << what + QStringLiteral(" start");
        QTimer timer;
        timer.setSingleShot(true);
        timer.start(20);
        // Suspending here returns control to the event loop for 20 ms, which gives a job that was
        // not held back the chance to start in between.
        co_await timer;
        events << what + QStringLiteral(" end");
        busy = false;
    }
    // Reads take no time and leave no mark, so the read at start does not appear in events.
    QCoro::Task<ReadResult> read(QString key) override {
        co_return entries.contains(key) ? ReadResult{Status::Ok, entries.value(key)}
                                        : ReadResult{Status::NotFound, {}};
    }
    QCoro::Task<Status> write(QString key, QString value) override {
        auto waiting = step(QStringLiteral("write"));
        co_await std::move(waiting);
        // The entry changes after the wait, so a caller that does not wait for the job still sees
        // the old content.
        entries.insert(key, value);
        co_return Status::Ok;
    }
    QCoro::Task<Status> remove(QString key) override {
        auto waiting = step(QStringLiteral("remove"));
        co_await std::move(waiting);
        entries.remove(key);
        co_return Status::Ok;
    }
};

// Keyring whose writes can be held back, as a locked keyring holds a job past its limit.
class HeldKeyring final : public Keyring {
public:
    QHash<QString, QString> entries;
    // Holds back writes alone. Removals go straight through, so a removal that is not queued
    // behind a held write would finish first and show up first in done.
    bool holdWrites = false;
    QStringList done; // finished jobs in order
    CompletionSignal released;

    QCoro::Task<ReadResult> read(QString key) override {
        co_return entries.contains(key) ? ReadResult{Status::Ok, entries.value(key)}
                                        : ReadResult{Status::NotFound, {}};
    }
    QCoro::Task<Status> write(QString key, QString value) override {
        // The flag is looked at once, on entry. Clearing it later does not free a write that
        // already waits here; that takes the released signal.
        if (holdWrites)
            co_await nextSignal(&released, &CompletionSignal::fired);
        entries.insert(key, value);
        done << QStringLiteral("write");
        co_return Status::Ok;
    }
    QCoro::Task<Status> remove(QString key) override {
        entries.remove(key);
        done << QStringLiteral("remove");
        co_return Status::Ok;
    }
};

// Logs out only when told to.
class SlowLogout final : public AuthRepository {
public:
    CompletionSignal finish;
    bool finished = false;
    QCoro::Task<QString> loginByGoogle() override { co_return QString(); }
    // Stays suspended until the test emits finish, which leaves time to destroy the caller while
    // its logout is still running.
    QCoro::Task<> logout() override {
        co_await nextSignal(&finish, &CompletionSignal::fired);
        finished = true;
    }
};

// Tests keep their own shared pointer to the keyring and can inspect its entries after the
// repository has used it. useBuildBaseUrl is off so that the given address counts, an empty one
// included.
PocketBaseOptions optionsFor(const QString &baseUrl, std::shared_ptr<Keyring> keyring) {
    PocketBaseOptions options;
    options.baseUrl = baseUrl;
    options.keyring = std::move(keyring);
    options.useBuildBaseUrl = false;
    return options;
}

// QJsonObject sorts its keys, so this text has "model" before "token". The app writes the token
// first, which lets restoreAtStart() tell a rewritten entry from the one placed here.
QString storedText(const QByteArray &token, const QJsonValue &model) {
    QJsonObject object{{"token", QString::fromLatin1(token)}, {"model", model}};
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Joins message and error text with a space. An entry without error text therefore ends in a
// space, which is why expected lines such as "PB_TOKEN: 0 " have one at the end.
QStringList logLines() {
    QStringList lines;
    for (const auto &entry : Log::instance().entries())
        lines << entry.message + QLatin1Char(' ') + entry.errorText;
    return lines;
}

} // namespace

// The backend and its users last for the whole class, while log, request list and settings are
// emptied before each test. Each test makes its own keyring, so no stored sign-in passes from one
// test to another.
class TestStoredSignIn : public QObject {
    Q_OBJECT

private:
    // A member rather than a local, because the directory is deleted with its object and the
    // settings file has to last as long as the tests.
    QTemporaryDir m_settingsDir;
    FakePocketBase m_backend;
    QString m_user;

    // Signs in through the OAuth2 flow against the loopback backend; returns the token.
    QString signIn(PocketBaseRepository &pocketBase, const FakeUser &user, const QString &code) {
        // The callback stands in for the browser: it records the URL, from which the state is read
        // to complete the sign-in at the backend.
        QList<QUrl> opened;
        PocketBaseAuthRepository auth(pocketBase, [&](const QUrl &url) { opened << url; });
        std::optional<QString> token;
        // The coroutine writes to token and uses auth by reference. Both are locals, so the task
        // has to be awaited before this method returns.
        auto login = [&]() -> QCoro::Task<> { token = co_await auth.loginByGoogle(); };
        auto running = login();
        // QTRY_COMPARE and QVERIFY contain a plain return, which does not compile in a method that
        // returns QString. The void lambdas give that return a place to go.
        [&] { QTRY_COMPARE(opened.size(), 1); }();
        const QString state = QUrlQuery(opened.first()).queryItemValue(QStringLiteral("state"));
        [&] { QVERIFY(m_backend.completeOAuth(state, code, user)); }();
        test::await(std::move(running));
        // A login without a result becomes an empty string, which callers check with isEmpty().
        return token.value_or(QString());
    }

private Q_SLOTS:
    // Format, path and names have to be set before the first QSettings object is made, since a
    // default-constructed one takes them from here. The settings then land in the temporary
    // directory, in a text file that the tests can search for a token.
    void initTestCase() {
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settingsDir.path());
        QCoreApplication::setOrganizationName(QStringLiteral("HourluneTests"));
        QCoreApplication::setApplicationName(QStringLiteral("stored-sign-in"));
        QVERIFY(m_backend.start());
        // signIn() is called with the same email, so it signs in this user.
        // ownRecordUpdateIsPersisted() relies on that when it updates m_user.
        m_user = m_backend.addUser({.email = QStringLiteral("ana@example.com"),
                                    .name = QStringLiteral("Ana"),
                                    .status = QStringLiteral("Hi")});
    }

    // The log is a process-wide instance, so old lines would satisfy or break later checks. A
    // "token" left in the settings would be taken over by the next repository as a stored sign-in.
    void init() {
        Log::instance().clear();
        m_backend.clearRequests();
        QSettings().clear();
    }

    void firstStartSendsNothing() {
        auto keyring = std::make_shared<MemoryKeyring>();
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        auto *client = test::await(pocketBase.pb());
        QCOMPARE(client->authStore().token(), QString());
        QVERIFY(client->authStore().record().is_null());
        // Waits for keyring work that pb() may have left behind. Without it, an empty keyring
        // could just mean that a write had not run yet.
        test::await(pocketBase.flush());
        QVERIFY(m_backend.requests().isEmpty());
        QVERIFY(keyring->entries.isEmpty());
        QVERIFY(logLines().contains(QStringLiteral("PB_TOKEN: 0 ")));
    }

    // Without a base URL the keyring is not even read, and the stored entry remains for a later
    // start that has a backend.
    void withoutBackendTheKeyringIsLeftAlone() {
        auto keyring = std::make_shared<MemoryKeyring>();
        // Put directly into the map, so this setup does not count among the recorded calls that
        // must stay empty.
        keyring->entries.insert(QStringLiteral("token"), QStringLiteral("{\"token\":\"a.b.c\"}"));
        PocketBaseRepository pocketBase(optionsFor(QString(), keyring));
        auto *client = test::await(pocketBase.pb());
        test::await(pocketBase.flush());
        QCOMPARE(client->authStore().token(), QString());
        QVERIFY(keyring->calls.isEmpty());
        QVERIFY(keyring->entries.contains(QStringLiteral("token")));
    }

    void restoreAtStart_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("refreshSent");
        QTest::addColumn<bool>("signedInAfter");
        QTest::newRow("valid token: used without a refresh") << "valid" << false << true;
        QTest::newRow("expired token with record: refresh fails, cleared")
            << "expired" << true << false;
        // The record is null, so no refresh is tried and the token stays in the store. "Signed in"
        // in this table means just that the token is not empty, not that it is still valid.
        QTest::newRow("expired token without record: kept, nothing sent")
            << "expired-null" << false << true;
        QTest::newRow("not JSON: signed out, nothing logged as error")
            << "garbage" << false << false;
    }
    void restoreAtStart() {
        QFETCH(QString, kind);
        QFETCH(bool, refreshSent);
        QFETCH(bool, signedInAfter);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Three days ahead or one day back, far enough from now for the answer not to depend on
        // the speed of the run. The "garbage" row also gets a token here, but its stored text is
        // replaced below.
        const QByteArray token = m_backend.issueToken(
            m_user, kind == QLatin1String("valid") ? now.addDays(3) : now.addDays(-1));
        const QJsonObject record = m_backend.record("users", m_user);
        QString text =
            storedText(token, kind == QLatin1String("expired-null") ? QJsonValue(QJsonValue::Null)
                                                                    : QJsonValue(record));
        if (kind == QLatin1String("garbage"))
            text = QStringLiteral("{not json");
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->entries.insert(QStringLiteral("token"), text);

        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        auto *client = test::await(pocketBase.pb());
        // The refresh and the write-back or removal have to be over before requests and entries
        // are counted.
        test::await(pocketBase.flush());

        const auto refreshes =
            m_backend.requests("POST", QStringLiteral("/api/collections/users/auth-refresh"));
        QCOMPARE(refreshes.size(), refreshSent ? 1 : 0);
        if (refreshSent) {
            // The expired token is not sent, so the refresh arrives as a guest's request and the
            // backend refuses it. That refusal is what clears the sign-in in this row.
            QVERIFY(!refreshes.first().hasHeader("Authorization"));
            QCOMPARE(refreshes.first().header("Accept-Language"), QByteArray("en-US"));
            QVERIFY(!logLines().filter(QRegularExpression("^Error refreshing token: ")).isEmpty());
            QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        }
        // Counts all requests, not just refreshes, so a start with a valid token must be
        // completely silent on the network.
        QCOMPARE(m_backend.requests().size(), refreshSent ? 1 : 0);
        QCOMPARE(!client->authStore().token().isEmpty(), signedInAfter);
        if (kind == QLatin1String("garbage")) {
            // A damaged entry is treated as no sign-in: nothing at Warning or above may be logged
            // for it.
            for (const auto &entry : Log::instance().entries())
                QVERIFY(entry.level < LogLevel::Warning);
        }
        if (kind == QLatin1String("valid")) {
            // Written back once, in the stored form: token first, then the record.
            QCOMPARE(keyring->calls.count(QStringLiteral("write token")), 1);
            const QString stored = keyring->entries.value(QStringLiteral("token"));
            // The text placed by storedText() starts with "model", so this check passes only if
            // the app has written the entry again in its own key order.
            QVERIFY(stored.startsWith(QStringLiteral("{\"token\":\"") + QString::fromLatin1(token) +
                                      QStringLiteral("\",\"model\":{\"id\":")));
        }
        // The token must not appear in any log line, whichever way the start went.
        for (const auto &line : logLines())
            QVERIFY(!line.contains(QString::fromLatin1(token)));
    }

    void authBlocFollowsTheRestoredSignIn() {
        const QByteArray token =
            m_backend.issueToken(m_user, QDateTime::currentDateTimeUtc().addDays(3));
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->entries.insert(QStringLiteral("token"),
                                storedText(token, m_backend.record("users", m_user)));
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        PocketBaseAuthRepository auth(pocketBase, [](const QUrl &) {});
        AuthBloc bloc(auth, pocketBase);
        // The bloc learns of the restored sign-in asynchronously, so the test spins the event loop
        // until the state arrives.
        QTRY_VERIFY(bloc.signedIn());
        QCOMPARE(bloc.state().token, QString::fromLatin1(token));
        const QStringList lines = logLines();
        // The log holds the token's length, not its text. The space after %1 is the one logLines()
        // adds.
        QVERIFY(lines.contains(QStringLiteral("Token: %1 ").arg(token.size())));
        QVERIFY(lines.contains(QStringLiteral("AuthStore.isValid: true ")));
        QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &line) {
            return line.startsWith(QStringLiteral("AuthStore.model: {\"id\":"));
        }));

        // Sign-out: the store is empty and the stored text goes.
        bloc.logout();
        QTRY_VERIFY(!bloc.signedIn());
        // signedIn() turns false before the keyring job has to be over, so the removal is awaited
        // separately.
        test::await(pocketBase.flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        bloc.close();
    }

    // A sign-in found in the preferences is used, written to the keyring and deleted from the
    // preferences, so that afterwards it exists in one place.
    void preferencesTokenMovesIntoKeyring() {
        const QByteArray token =
            m_backend.issueToken(m_user, QDateTime::currentDateTimeUtc().addDays(3));
        const QString text = storedText(token, m_backend.record("users", m_user));
        QSettings().setValue(QStringLiteral("token"), text);
        auto keyring = std::make_shared<MemoryKeyring>();
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        auto *client = test::await(pocketBase.pb());
        test::await(pocketBase.flush());
        QCOMPARE(client->authStore().token(), QString::fromLatin1(token));
        QVERIFY(!QSettings().contains(QStringLiteral("token")));
        QVERIFY(
            keyring->entries.value(QStringLiteral("token")).contains(QString::fromLatin1(token)));
    }

    // When the keyring cannot store the token, it is held in memory alone. It must not fall back
    // to the settings file, where it would lie in plain text.
    void withoutKeyringSignInLastsForTheRun() {
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->available = false;
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        const QString token = signIn(pocketBase, {.email = QStringLiteral("ana@example.com")},
                                     QStringLiteral("code-run-only"));
        QVERIFY(!token.isEmpty());
        test::await(pocketBase.flush());
        auto *client = test::await(pocketBase.pb());
        QCOMPARE(client->authStore().token(), token);
        QVERIFY(logLines().contains(QStringLiteral(
            "The system keyring is not available: the sign-in lasts for this run only ")));
        QSettings settings;
        // Writes pending changes to disk first, so the file read below holds everything that
        // QSettings would keep.
        settings.sync();
        QVERIFY(settings.allKeys().isEmpty());
        QFile file(settings.fileName());
        // The file may not exist when nothing was ever saved, and then there is nothing to search.
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains(token.toUtf8()));
    }

    void ownRecordUpdateIsPersisted() {
        auto keyring = std::make_shared<MemoryKeyring>();
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        signIn(pocketBase, {.email = QStringLiteral("ana@example.com")}, QStringLiteral("code-u"));
        auto *client = test::await(pocketBase.pb());
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["status"] = "Away";
        // Updating the signed-in user's own record also has to change the record in the store,
        // which in turn saves the entry. Otherwise the next start would show the old status.
        test::await(client->update(QStringLiteral("users"), m_user, body));
        test::await(pocketBase.flush());
        const auto stored =
            QJsonDocument::fromJson(keyring->entries.value(QStringLiteral("token")).toUtf8());
        QCOMPARE(stored["model"]["status"].toString(), QStringLiteral("Away"));
        // One save comes from the sign-in and at least one more from the update.
        QVERIFY(logLines().filter(QStringLiteral("SAVING TOKEN: ")).size() >= 2);
    }

    void savesAndClearsRunOneAfterAnother() {
        auto keyring = std::make_shared<SlowKeyring>();
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        auto *client = test::await(pocketBase.pb());
        const auto record = nlohmann::ordered_json::parse(
            QJsonDocument(m_backend.record("users", m_user)).toJson().toStdString());
        // The three calls are made without waiting in between. Memory follows each at once, while
        // the keyring jobs queue up and run later.
        client->authStore().save(QStringLiteral("a.b.c"), record);
        client->authStore().clear();
        client->authStore().save(QStringLiteral("d.e.f"), record);
        QCOMPARE(client->authStore().token(), QStringLiteral("d.e.f")); // at once in memory
        test::await(pocketBase.flush());
        // Three calls give three complete jobs, six marks in all, with none merged or dropped. If
        // the removal ran last, the entry of the newest sign-in would be lost.
        QCOMPARE(keyring->events, (QStringList{"write start", "write end", "remove start",
                                               "remove end", "write start", "write end"}));
        QVERIFY(keyring->entries.value(QStringLiteral("token")).contains(QStringLiteral("d.e.f")));
        QVERIFY(!keyring->overlapped);
    }

    // A token the backend rejects: one refresh. Accepted, the request goes again; refused, the
    // app is signed out cleanly with a notice and the stored entry is gone.
    void rejectedTokenIsRefreshedOnceThenSignedOut() {
        const QByteArray token =
            m_backend.issueToken(m_user, QDateTime::currentDateTimeUtc().addDays(3));
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->entries.insert(QStringLiteral("token"),
                                storedText(token, m_backend.record("users", m_user)));
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        PocketBaseAuthRepository auth(pocketBase, [](const QUrl &) {});
        AuthBloc bloc(auth, pocketBase);
        QTRY_VERIFY(bloc.signedIn());
        auto *client = test::await(pocketBase.pb());
        const QString records = QStringLiteral("/api/collections/users/records");
        const QString refresh = QStringLiteral("/api/collections/users/auth-refresh");

        // Drops anything logged while the bloc was starting, so the counts below belong to the
        // rejected request.
        m_backend.clearRequests();
        // Only the next list request fails. The sequence is GET with 401, POST refresh accepted,
        // GET again: two GETs and one POST, and the caller sees just the result.
        m_backend.failNext(records, 401);
        const auto page = test::await(client->getList(QStringLiteral("users"), 1, 1));
        QCOMPARE(page.items.size(), size_t(1));
        QCOMPARE(m_backend.requests("POST", refresh).size(), 1);
        QCOMPARE(m_backend.requests("GET", records).size(), 2);
        QVERIFY(bloc.signedIn());

        // Two requests rejected at once share one refresh; it is refused too.
        m_backend.clearRequests();
        // One planned failure per list request, plus one for the refresh that they share.
        m_backend.failNext(records, 401);
        m_backend.failNext(records, 401);
        m_backend.failNext(refresh, 401);
        // Both tasks start running when they are created, so the two requests are under way before
        // either is awaited. Awaiting the first before creating the second would not test the
        // shared refresh.
        auto first = client->getList(QStringLiteral("users"), 1, 1);
        auto second = client->getList(QStringLiteral("users"), 1, 1);
        QVERIFY_THROWS_EXCEPTION(PocketBaseError, test::await(std::move(first)));
        QVERIFY_THROWS_EXCEPTION(PocketBaseError, test::await(std::move(second)));
        QCOMPARE(m_backend.requests("POST", refresh).size(), 1);
        // The bloc hears of the cleared store on its own path, possibly after the two requests
        // have failed, hence the waiting check.
        QTRY_VERIFY(!bloc.signedIn());
        QCOMPARE(bloc.notice(), QString::fromLatin1(AuthBloc::kSessionExpiredNotice));
        QCOMPARE(client->authStore().token(), QString());
        test::await(pocketBase.flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        bloc.close();
    }

    // A real server takes a rejected token for a guest's (no 401 on lists): the own record
    // then cannot be read, which ends in the same refresh and clean sign-out.
    void ownRecordOutOfReachEndsTheSignIn() {
        // A user of its own, because its tokens are invalidated below and m_user has to stay
        // usable for the other tests.
        const QString user = m_backend.addUser(
            {.email = QStringLiteral("rotated@example.com"), .name = QStringLiteral("Rota")});
        const QByteArray token = m_backend.issueToken(user);
        auto keyring = std::make_shared<MemoryKeyring>();
        keyring->entries.insert(QStringLiteral("token"),
                                storedText(token, m_backend.record("users", user)));
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        PocketBaseAuthRepository auth(pocketBase, [](const QUrl &) {});
        PocketBaseUserRepository users(pocketBase);
        AuthBloc bloc(auth, pocketBase);
        QTRY_VERIFY(bloc.signedIn());
        // Shows that the record can be read with this token, so the failure after the invalidation
        // has no other cause.
        QCOMPARE(test::await(users.getUserData()).id, user);
        m_backend.invalidateTokens(user); // e.g. the password or the collection secret changed
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(users.getUserData()));
        QTRY_VERIFY(!bloc.signedIn());
        QVERIFY(!bloc.notice().isEmpty());
        test::await(pocketBase.flush());
        QVERIFY(!keyring->entries.contains(QStringLiteral("token")));
        bloc.close();
    }

    // A keyring job that outlives its limit still finishes later; a sign-out after it waits
    // for it and then removes the entry, so the next start is signed out.
    void signOutAfterAKeyringFailureStillRemovesTheEntry() {
        auto held = std::make_shared<HeldKeyring>();
        // The wrapper gives each job 50 ms before it reports a failure to the caller, and still
        // keeps the order of the jobs behind it.
        auto keyring = std::make_shared<OrderedKeyring>(held, 50ms);
        PocketBaseRepository pocketBase(optionsFor(m_backend.baseUrlText(), keyring));
        auto *client = test::await(pocketBase.pb());
        // Set after pb() has finished, so the start itself is not held up.
        held->holdWrites = true;
        const auto record = nlohmann::ordered_json::parse(
            QJsonDocument(m_backend.record("users", m_user)).toJson().toStdString());
        client->authStore().save(QString::fromLatin1(m_backend.issueToken(m_user)), record);
        test::await(pocketBase.flush()); // the write outlived its limit: keyring marked failed
        QVERIFY(held->done.isEmpty());
        // The removal is queued behind the write that is still stuck. The flush after it returns
        // although neither job has reached the inner keyring's entries.
        client->authStore().clear();
        test::await(pocketBase.flush());
        held->holdWrites = false;
        // Resumes the stuck write, which inserts the entry late. The removal must come after it:
        // in the order remove, write the token would be back at the next start.
        Q_EMIT held->released.fired();
        QTRY_COMPARE(held->done, (QStringList{"write", "remove"}));
        QVERIFY(!held->entries.contains(QStringLiteral("token")));

        // A keyring that failed outright: the removal is still tried.
        auto memory = std::make_shared<MemoryKeyring>();
        PocketBaseRepository second(optionsFor(m_backend.baseUrlText(), memory));
        auto *secondClient = test::await(second.pb());
        // Inserted after the start, so the repository has not restored it and the entry is just
        // something for the sign-out to remove.
        memory->entries.insert(QStringLiteral("token"), QStringLiteral("{\"token\":\"old\"}"));
        memory->available = false;
        secondClient->authStore().save(QStringLiteral("a.b.c"), record);
        test::await(second.flush());
        // The keyring works again, but the repository has already seen the save fail. clear() must
        // reach the keyring all the same, or the old entry would sign the user in at the next
        // start.
        memory->available = true;
        secondClient->authStore().clear();
        test::await(second.flush());
        QVERIFY(!memory->entries.contains(QStringLiteral("token")));
    }

    void logoutFinishingAfterTheContainerIsGoneTouchesNothing() {
        PocketBaseRepository pocketBase(
            optionsFor(m_backend.baseUrlText(), std::make_shared<MemoryKeyring>()));
        SlowLogout auth;
        // Held by pointer so that it can be destroyed in the middle of its logout. auth and
        // pocketBase are declared earlier and outlive it.
        auto bloc = std::make_unique<AuthBloc>(auth, pocketBase);
        test::await(pocketBase.flush());
        bloc->logout();
        bloc.reset();
        // Resumes the logout after the bloc is gone. Whatever runs once it completes must not
        // touch the destroyed object.
        Q_EMIT auth.finish.fired();
        QVERIFY(auth.finished);
        // Lets work posted by the late logout run while the test is still active, so an access to
        // the destroyed bloc would show up here.
        QCoreApplication::processEvents();
    }

    void signInSurvivesARestartThroughTheSystemKeyring() {
        // A random service name keeps the entries apart from a real sign-in on this machine and
        // from other test runs at the same time.
        const QString service =
            QStringLiteral("HourluneTest-") + QUuid::createUuid().toString(QUuid::Id128);
        auto keyring = std::make_shared<SystemKeyring>(service, 3000ms);
        // A trial write decides whether the session has a usable keyring. If not, the test is
        // skipped instead of failing, since that depends on the machine and not on the code.
        if (test::await(keyring->write(QStringLiteral("probe"), QStringLiteral("1"))) !=
            Keyring::Status::Ok)
            QSKIP(
                qPrintable(QStringLiteral("No usable Secret Service (keyring) in this session: ") +
                           keyring->lastError() +
                           QStringLiteral(". Run inside dbus-run-session with an unlocked "
                                          "gnome-keyring-daemon.")));
        test::await(keyring->remove(QStringLiteral("probe")));

        QString token;
        {
            // The inner block destroys the first repository before the second one starts, so the
            // sign-in can only come back through stored data.
            PocketBaseRepository first(optionsFor(m_backend.baseUrlText(), keyring));
            token = signIn(first, {.email = QStringLiteral("ana@example.com")},
                           QStringLiteral("code-restart"));
            QVERIFY(!token.isEmpty());
            // The write must have reached the keyring before this run ends, because the second run
            // reads it from there.
            test::await(first.flush());
        }
        {
            // A new run with a fresh keyring handle of the same service.
            auto again = std::make_shared<SystemKeyring>(service, 3000ms);
            PocketBaseRepository second(optionsFor(m_backend.baseUrlText(), again));
            PocketBaseAuthRepository auth(second, [](const QUrl &) {});
            AuthBloc bloc(auth, second);
            QTRY_VERIFY(bloc.signedIn());
            // The same token, not merely a signed-in state: the restored one was used without
            // being replaced by a refresh.
            QCOMPARE(bloc.state().token, token);
            bloc.logout();
            QTRY_VERIFY(!bloc.signedIn());
            test::await(second.flush());
            bloc.close();
        }
        // Read through the first handle although the second one removed the entry, which shows
        // that the removal took place in the keyring service itself.
        const auto gone = test::await(keyring->read(QStringLiteral("token")));
        QCOMPARE(gone.status, Keyring::Status::NotFound);
        QSettings settings;
        settings.sync();
        QFile file(settings.fileName());
        if (file.open(QIODevice::ReadOnly))
            QVERIFY(!file.readAll().contains(token.toUtf8()));
        // Covers both runs, since the log is not cleared between them.
        for (const auto &line : logLines())
            QVERIFY(!line.contains(token));
    }
};

QTEST_GUILESS_MAIN(TestStoredSignIn)
#include "test_stored_sign_in.moc"
