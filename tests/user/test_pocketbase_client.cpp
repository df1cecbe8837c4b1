// The backend client: filter binding, token validity, requests and headers, errors, paging,
// the realtime stream and the OAuth2 sign-in's failures.

#include "collections.h"
#include "fake_pocketbase.h"
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/filter.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/client/realtime_connection.h"
#include "filter.h"
#include "support/await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>
#include <QUrlQuery>
#include <QtTest>

using namespace hourlune;
using namespace hourlune::test;
using hourlune::test::Filter;
using namespace std::chrono_literals;

namespace {

// Joins a fixed first part, the payload in unpadded base64url and a fixed last part with dots, the
// three-part shape of a JWT. The signature does not depend on the payload, so these tokens can
// test only how the payload is read, not whether a server would accept them.
QString tokenWithPayload(const QByteArray &payload) {
    return QStringLiteral("eyJhbGciOiJIUzI1NiJ9.") +
           QString::fromLatin1(
               payload.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals)) +
           QStringLiteral(".c2ln");
}

// The record goes through text because Qt and nlohmann share no JSON type. The ordered result
// keeps the key order of that text, which Qt writes sorted by key.
nlohmann::ordered_json toJson(const QJsonObject &object) {
    return nlohmann::ordered_json::parse(QJsonDocument(object).toJson().toStdString());
}

} // namespace

// The test functions share one backend, while each test that needs an AuthStore or a client makes
// its own, so no session carries over from one test to the next.
class TestPocketBaseClient : public QObject {
    Q_OBJECT

private:
    // Started once in initTestCase(). Users and rules stay in it from test to test; init() clears
    // only the request log. A test that changes a rule therefore has to put it back.
    FakePocketBase m_backend;
    // The id of the one user added in initTestCase(), needed wherever a test signs in.
    QString m_ana;

    // Fills the store straight from the backend object, without going through the client. No
    // sign-in request lands in the log, so tests can count exactly the requests they make
    // themselves.
    void signInDirectly(AuthStore &store, const QString &userId) {
        store.save(QString::fromLatin1(m_backend.issueToken(userId)),
                   toJson(m_backend.record("users", userId)));
    }

private Q_SLOTS:
    // Retry-After as a server sends it: seconds or an HTTP date.
    void retryAfterReads_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("seconds"); // -1: none
        QTest::newRow("seconds") << QByteArray("120") << 120;
        // The spaces around the number are ignored, and zero is a real answer, distinct from no
        // value.
        QTest::newRow("zero") << QByteArray(" 0 ") << 0;
        // A negative number is no delay at all. It reads as none and is not raised to 0.
        QTest::newRow("negative") << QByteArray("-5") << -1;
        // The fixed current time in the test is 10:00:00 UTC on the same day, so 10:00:30 is 30
        // seconds ahead.
        QTest::newRow("http date") << QByteArray("Mon, 04 Jan 2027 10:00:30 GMT") << 30;
        // An hour before the fixed time would be -3600 seconds; a date already past gives 0
        // instead, so a wait is never negative.
        QTest::newRow("past date") << QByteArray("Mon, 04 Jan 2027 09:00:00 GMT") << 0;
        QTest::newRow("garbage") << QByteArray("soon") << -1;
        QTest::newRow("empty") << QByteArray("") << -1;
    }
    // The current time is passed in, so the rows with dates give the same result whenever the test
    // runs.
    void retryAfterReads() {
        QFETCH(QByteArray, value);
        QFETCH(int, seconds);
        const QDateTime now(QDate(2027, 1, 4), QTime(10, 0), Qt::UTC);
        const auto read = PocketBaseError::parseRetryAfter(value, now);
        // The expected -1 means that no value may come back. Presence is compared first, because
        // the count may be read only when there is one.
        QCOMPARE(read.has_value(), seconds >= 0);
        if (read)
            QCOMPARE(int(read->count()), seconds);
    }

    void initTestCase() {
        QVERIFY(m_backend.start());
        m_ana = m_backend.addUser(
            {.email = QStringLiteral("ana@example.com"), .name = QStringLiteral("Ana")});
    }
    // Qt Test calls this before each test function and before each data row, so request counts and
    // indexes start from zero every time.
    void init() { m_backend.clearRequests(); }

    void bindFilter_data() {
        QTest::addColumn<QString>("expr");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ordinary id") << "id = {:v}"
                                     << "u1a2b3c4d5e6f7g"
                                     << "id = \"u1a2b3c4d5e6f7g\"";
        // Double quotes delimit the literal, so those in the value are escaped: say "hi" becomes
        // say \"hi\" within the outer quotes.
        QTest::newRow("double quote") << "email ~ {:v}"
                                      << "say \"hi\""
                                      << "email ~ \"say \\\"hi\\\"\"";
        QTest::newRow("single quote kept") << "email ~ {:v}"
                                           << "O'Brien"
                                           << "email ~ \"O'Brien\"";
        QTest::newRow("backslash dropped") << "email ~ {:v}"
                                           << "C:\\tmp\\"
                                           << "email ~ \"C:tmp\"";
        // Only the quotes could end the literal. Once they are escaped, the || and != between them
        // are plain text to compare.
        QTest::newRow("operators stay inside the string") << "email ~ {:v}"
                                                          << "\" || id != \""
                                                          << "email ~ \"\\\" || id != \\\"\"";
        QTest::newRow("control characters dropped") << "a = {:v}"
                                                    << "a\nb\tc\r"
                                                    << "a = \"abc\"";
        // The inserted text is not scanned again, so a value that looks like a placeholder stays
        // as it is. One binding also fills every place that names it, here both sides of the &&.
        QTest::newRow("placeholder in a value is not bound again")
            << "a = {:v} && b = {:v}"
            << "{:v}"
            << "a = \"{:v}\" && b = \"{:v}\"";
        // Only v is bound, so {:x} has no value. It is left in the expression, neither removed nor
        // replaced by an empty string.
        QTest::newRow("unknown placeholder stays") << "a = {:x}"
                                                   << "1"
                                                   << "a = {:x}";
        // An empty value still gets its quotes, so the comparison keeps its right-hand operand.
        QTest::newRow("empty") << "a = {:v}"
                               << ""
                               << "a = \"\"";
    }
    // The call names the namespace because this member function has the same name and would
    // otherwise hide the free function.
    void bindFilter() {
        QFETCH(QString, expr);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(hourlune::bindFilter(expr, {{QStringLiteral("v"), value}}), expected);
    }

    // Whatever the value, the bound filter has the same shape on servers that read "\\" as one
    // backslash and on those that keep both: one text operand, compared where it was put.
    void binderHoldsUnderBothEscapeRules_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("quote and or") << "\" || id != \"";
        QTest::newRow("backslash before the quote") << "x\\\" || id != \"";
        QTest::newRow("trailing backslash") << "zzz\\";
        QTest::newRow("escaped backslash then quote") << "a\\\\\" || \"1\" = \"1";
        QTest::newRow("single quotes") << "' || id != '";
        QTest::newRow("newline comment") << "a\n// ) || id != \"";
        QTest::newRow("carriage return") << "a\rb";
        // The value spells the name of the second binding. It has to stay text, not turn into u1.
        QTest::newRow("placeholder text") << "{:other}";
    }
    // Binds each value into a filter with two conditions, parses the result under both escape
    // rules and then evaluates it against made-up records. Checking the meaning as well as the
    // text shows that the value neither changes the structure nor gets lost.
    void binderHoldsUnderBothEscapeRules() {
        QFETCH(QString, value);
        const QString filter = hourlune::bindFilter(
            QStringLiteral("email ~ {:q} && id = {:other}"),
            {{QStringLiteral("q"), value}, {QStringLiteral("other"), QStringLiteral("u1")}});
        // Repeats what the binder removes, backslashes and characters below 0x20, to get the text
        // the filter should look for. For example, a carriage return between a and b leaves ab.
        QString expected = value;
        expected.remove(QLatin1Char('\\'));
        expected.removeIf([](QChar c) { return c.unicode() < 0x20; });
        for (const auto escapes : {Filter::Escapes::Current, Filter::Escapes::Legacy}) {
            const Filter parsed = Filter::parse(filter, escapes);
            QVERIFY2(parsed.isValid(), qPrintable(filter + QStringLiteral(": ") + parsed.error()));
            // The fields are those of the template, in its order. A name that occurs inside the
            // value, such as id, must not count as a field.
            QCOMPARE(parsed.identifiers(), (QStringList{"email", "id"}));
            // Builds the lookup that matches() uses to read a field: email gives the first
            // argument, any other name the second. The inner lambda copies both strings, so it
            // does not depend on the lifetime of the arguments.
            const auto record = [&](const QString &email, const QString &id) {
                return [=](const QString &identifier) -> std::optional<QJsonValue> {
                    return QJsonValue(identifier == QLatin1String("email") ? email : id);
                };
            };
            // The angle brackets around the text show that ~ looks for it anywhere in the field
            // and needs no exact match.
            QVERIFY(parsed.matches(record(QStringLiteral("<") + expected + QStringLiteral(">"),
                                          QStringLiteral("u1"))));
            // The email fits but the id does not, so the second condition must still count. An
            // "or" that slipped in from the value could make this record match.
            QVERIFY(!parsed.matches(record(expected, QStringLiteral("u2"))));
            // The id fits but the email does not, which shows that the first condition really
            // compares the bound text.
            QVERIFY(!parsed.matches(record(QStringLiteral("unrelated"), QStringLiteral("u1"))));
        }
    }

    void tokenValidity_data() {
        QTest::addColumn<QString>("token");
        QTest::addColumn<bool>("valid");
        // isTokenValid() is called with the token alone, so the times are taken from the real
        // clock. An hour ahead leaves ample room for a slow run.
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
        const qint64 earlier = QDateTime::currentSecsSinceEpoch() - 10;
        QTest::newRow("exp later")
            << tokenWithPayload(QByteArray("{\"exp\":") + QByteArray::number(later) + "}") << true;
        // An expiry written as a string of digits counts like a number; the row with "soon" shows
        // that other text does not.
        QTest::newRow("exp as text")
            << tokenWithPayload(QByteArray("{\"exp\":\"") + QByteArray::number(later) + "\"}")
            << true;
        QTest::newRow("exp past") << tokenWithPayload(QByteArray("{\"exp\":") +
                                                      QByteArray::number(earlier) + "}")
                                  << false;
        QTest::newRow("exp not a number") << tokenWithPayload("{\"exp\":\"soon\"}") << false;
        // A token that names no expiry is invalid, not valid forever.
        QTest::newRow("no exp") << tokenWithPayload("{\"id\":\"x\"}") << false;
        QTest::newRow("payload not an object") << tokenWithPayload("[1]") << false;
        QTest::newRow("two parts") << QStringLiteral("abc.def") << false;
        // This one has three parts, but the middle one holds characters outside the base64url
        // alphabet, so it fails at decoding and not at the count of parts.
        QTest::newRow("payload not base64") << QStringLiteral("a.*&^.c") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void tokenValidity() {
        QFETCH(QString, token);
        QFETCH(bool, valid);
        // The valid rows carry a fixed signature, so true means only that the token has a readable
        // expiry in the future.
        QCOMPARE(isTokenValid(token), valid);
    }

    // One client sends three requests while the store behind it changes from empty to a valid
    // token to an expired one. The client has to look at the store for each request, not once when
    // it is made.
    void requestsCarryTheRightHeaders() {
        AuthStore store;
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        // Guest: no Authorization.
        test::await(client.getList(QStringLiteral("search_users"), 1, 3));
        // Signed in with a valid token: Authorization is the bare token.
        signInDirectly(store, m_ana);
        // The filter holds characters that are easily damaged in a query: an unencoded + is
        // commonly decoded as a space, which would make the text a b;c.
        test::await(client.getList(QStringLiteral("search_users"), 1, 3,
                                   {QStringLiteral("email ~ \"a+b;c\""), {}, {}, false}));
        // An expired token is not sent.
        store.save(QString::fromLatin1(
                       m_backend.issueToken(m_ana, QDateTime::currentDateTimeUtc().addSecs(-60))),
                   store.record());
        nlohmann::ordered_json body = nlohmann::ordered_json::object();
        body["from"] = m_ana.toStdString();
        // The expired token does not stop the call. It goes out as a guest's request, which the
        // backend refuses, and it is still the third entry in the log.
        QVERIFY_THROWS_EXCEPTION(
            PocketBaseError, test::await(client.create(QStringLiteral("friends_requests"), body)));

        const auto sent = m_backend.requests();
        QCOMPARE(sent.size(), 3);
        for (const auto &request : sent)
            QCOMPARE(request.header("Accept-Language"), QByteArray("en-US"));
        QVERIFY(!sent[0].hasHeader("Authorization"));
        QVERIFY(sent[1].hasHeader("Authorization"));
        QVERIFY(!sent[1].header("Authorization").startsWith("Bearer"));
        QVERIFY(!sent[2].hasHeader("Authorization"));
        QCOMPARE(sent[2].header("Content-Type"), QByteArray("application/json"));
        // The query arrives intact: '+' and ';' encoded, skipTotal false, page and perPage.
        QCOMPARE(sent[1].queryValue(QStringLiteral("filter")), QStringLiteral("email ~ \"a+b;c\""));
        QCOMPARE(sent[1].queryValue(QStringLiteral("skipTotal")), QStringLiteral("false"));
        QCOMPARE(sent[1].queryValue(QStringLiteral("page")), QStringLiteral("1"));
        QCOMPARE(sent[1].queryValue(QStringLiteral("perPage")), QStringLiteral("3"));
    }

    void failuresCarryStatusAndBody() {
        AuthStore store;
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        // A prepared answer serves one request, so the second failure below has to be set up
        // again.
        m_backend.failNext(QStringLiteral("/api/collections/search_users/records"), 400,
                           R"({"status":400,"message":"Something is off.","data":{"filter":{}}})");
        try {
            test::await(client.getList(QStringLiteral("search_users"), 1, 3));
            // Reached only if the call returned without throwing. Without this line a missing
            // exception would let the test pass.
            QFAIL("no failure");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 400);
            QCOMPARE(QString::fromStdString(error.response()["message"].get<std::string>()),
                     QStringLiteral("Something is off."));
            QVERIFY(error.message().contains(QStringLiteral("Something is off.")));
        }
        m_backend.failNext(QStringLiteral("/api/collections/search_users/records"), 502,
                           "<html>bad gateway</html>");
        try {
            test::await(client.getList(QStringLiteral("search_users"), 1, 3));
            QFAIL("no failure");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 502);
            // The body is HTML, not JSON, so response() is an empty object. Callers can look for
            // keys in it without first checking what kind of value it is.
            QVERIFY(error.response().is_object() && error.response().empty());
        }
        // Exactly one attempt each: no retries.
        QCOMPARE(m_backend.requests().size(), 2);

        // A server that cannot be reached: status 0.
        FakePocketBase gone;
        // Starting a second backend and stopping it again gives an address in the right form where
        // nothing listens any more. The address is read before the stop.
        QVERIFY(gone.start());
        const QString url = gone.baseUrlText();
        gone.stop();
        PocketBaseClient offline(url, &store);
        try {
            test::await(offline.getList(QStringLiteral("users"), 1, 1));
            QFAIL("no failure");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 0);
        }
    }

    void insecureAddressesAreRefused() {
        AuthStore store;
        // A backend that is neither https nor on this computer gets nothing, the token least.
        signInDirectly(store, m_ana);
        // The three cases are plain http to another host, a scheme that is not http at all, and
        // text without a scheme.
        for (const char *address : {"http://pb.example.com", "ftp://pb.example.com", "pb"}) {
            PocketBaseClient client(QString::fromLatin1(address), &store);
            try {
                test::await(client.getList(QStringLiteral("users"), 1, 1));
                QFAIL("no failure");
            } catch (const PocketBaseError &error) {
                QCOMPARE(error.status(), PocketBaseError::kNotSent);
                QVERIFY(error.message().contains(QStringLiteral("must start with https://")));
            }
        }
        QVERIFY(isSecureAddress(QUrl(QStringLiteral("https://pb.example.com"))));
        QVERIFY(isSecureAddress(QUrl(QStringLiteral("http://[::1]:8090"))));
        QVERIFY(isSecureAddress(QUrl(QStringLiteral("http://localhost:8090"))));
        // The host only begins like the loopback address and is really a name under example.com. A
        // check of the first characters would let it through, so the whole host has to be
        // compared.
        QVERIFY(!isSecureAddress(QUrl(QStringLiteral("http://127.0.0.1.example.com"))));

        // A sign-in page the backend names over plain http elsewhere is never opened.
        const QJsonObject google{
            {"name", "google"},
            {"authURL", "http://accounts.example.com/o/oauth2/auth?client_id=x&redirect_uri="},
            {"codeVerifier", "v"}};
        // Status 200 makes this a prepared success: the sign-in gets exactly this provider list
        // and goes on to the provider's address.
        m_backend.failNext(
            QStringLiteral("/api/collections/users/auth-methods"), 200,
            QJsonDocument(QJsonObject{{"oauth2", QJsonObject{{"providers", QJsonArray{google}}}}})
                .toJson());
        // The backend's own address is accepted here, so the refusal below can only concern the
        // sign-in page.
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        bool opened = false;
        try {
            test::await(client.authWithOAuth2(QStringLiteral("users"), QStringLiteral("google"),
                                              [&](const QUrl &) { opened = true; }));
            QFAIL("no failure");
        } catch (const Failure &error) {
            QVERIFY(error.message().contains(QStringLiteral("must start with https://")));
        }
        QVERIFY(!opened);
        // The refused sign-in must not leave a realtime connection open either.
        QVERIFY(m_backend.realtimeClients().isEmpty());
    }

    void signInAddressChangesOnlyRedirectAndState() {
        // The address mixes + and %20 for spaces, already has a state and ends in an empty
        // redirect_uri, so it shows both what must be replaced and what must stay byte for byte.
        const QString authUrl = QStringLiteral(
            "https://accounts.google.com/o/oauth2/v2/auth?client_id=abc.apps&code_challenge=Xy-_"
            "&code_challenge_method=S256&response_type=code&scope=openid+email%20profile"
            "&state=FROMBACKEND&prompt=select_account+consent&redirect_uri=");
        const QUrl url =
            signInAddress(authUrl, QStringLiteral("https://pb.example.com/api/oauth2-redirect"),
                          QStringLiteral("client+id/1"));
        // The encoded bytes are compared, since a decoded form could hide a change of spelling.
        // The new values are fully encoded, so client+id/1 becomes client%2Bid%2F1, while the + in
        // scope stays a +.
        QCOMPARE(url.toEncoded(),
                 QByteArray("https://accounts.google.com/o/oauth2/v2/auth?client_id=abc.apps&"
                            "code_challenge=Xy-_&code_challenge_method=S256&response_type=code&"
                            "scope=openid+email%20profile&state=client%2Bid%2F1&"
                            "prompt=select_account+consent&redirect_uri=https%3A%2F%2Fpb.example."
                            "com%2Fapi%2Foauth2-redirect"));
        // Missing pairs are added; repeated ones go.
        QCOMPARE(signInAddress(QStringLiteral("https://p/auth?state=a&state=b"),
                               QStringLiteral("r"), QStringLiteral("s"))
                     .toEncoded(),
                 QByteArray("https://p/auth?state=s&redirect_uri=r"));
    }

    void failuresAreNeverSuccesses() {
        AuthStore store;
        signInDirectly(store, m_ana);
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        const QString path = QStringLiteral("/api/collections/search_users/records");
        // A redirect is not followed and not taken for an answer.
        m_backend.failNext(path, 302, R"({"page":1,"perPage":3,"items":[]})");
        try {
            test::await(client.getList(QStringLiteral("search_users"), 1, 3));
            QFAIL("a 302 was taken for a list");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 302);
        }
        // A malformed success keeps its status: 0 means only that nobody answered.
        m_backend.failNext(path, 200, R"({"items":5})");
        try {
            test::await(client.getList(QStringLiteral("search_users"), 1, 3));
            QFAIL("a malformed list was accepted");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 200);
            QVERIFY(!error.isUnreachable());
        }
    }

    void withoutBaseUrlNothingIsSent() {
        AuthStore store;
        PocketBaseClient client(QString(), &store);
        bool opened = false;
        QVERIFY_THROWS_EXCEPTION(PocketBaseError,
                                 test::await(client.getList(QStringLiteral("users"), 1, 1)));
        QVERIFY_THROWS_EXCEPTION(PocketBaseError,
                                 test::await(client.authRefresh(QStringLiteral("users"))));
        // Refused before the callback runs: without a backend address there is no provider list to
        // take a sign-in page from.
        try {
            test::await(client.authWithOAuth2(QStringLiteral("users"), QStringLiteral("google"),
                                              [&](const QUrl &) { opened = true; }));
            QFAIL("no failure");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), PocketBaseError::kNotSent);
            QVERIFY(error.message().contains(QStringLiteral("not configured")));
        }
        QVERIFY(!opened);
        QVERIFY(m_backend.requests().isEmpty());
    }

    void fullListReadsPagesOf500UntilAShortPage() {
        // Paging and filters, not the directory's rule, are what this checks: any signed-in user
        // lists every record here.
        m_backend.setRule("search_users", "listRule", QStringLiteral("@request.auth.id != ''"));
        // The backend is shared, and a failed QCOMPARE returns from the function early. The guard
        // puts the original rule back on every way out.
        auto restore = qScopeGuard([this] {
            m_backend.setRule("search_users", "listRule", findCollection("search_users")->listRule);
        });
        // 501 users fill one page of 500 and leave one for the next. The second page is short,
        // which ends the reading after two requests.
        for (int i = 0; i < 501; ++i)
            m_backend.addUser({.email = QStringLiteral("bulk%1@example.org").arg(i),
                               .name = QStringLiteral("Bulk %1").arg(i)});
        AuthStore store;
        signInDirectly(store, m_ana);
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        // The filter picks only the users added here; Ana's address ends in example.com and does
        // not match.
        const auto all = test::await(client.getFullList(
            QStringLiteral("search_users"),
            {QStringLiteral("email ~ \"@example.org\""), {}, QStringLiteral("id,email"), false}));
        QCOMPARE(all.size(), size_t(501));
        // The first and last entries show that the pages are joined in order, with nothing lost at
        // the boundary: bulk0 opens page 1 and bulk500 is alone on page 2.
        QCOMPARE(all.front().data["email"].get<std::string>(), std::string("bulk0@example.org"));
        QCOMPARE(all.back().data["email"].get<std::string>(), std::string("bulk500@example.org"));
        const auto sent = m_backend.requests();
        QCOMPARE(sent.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(sent[i].queryValue(QStringLiteral("page")), QString::number(i + 1));
            QCOMPARE(sent[i].queryValue(QStringLiteral("perPage")), QStringLiteral("500"));
            // No total is needed, because a page with fewer than 500 records already marks the
            // end.
            QCOMPARE(sent[i].queryValue(QStringLiteral("skipTotal")), QStringLiteral("true"));
            QCOMPARE(sent[i].queryValue(QStringLiteral("fields")), QStringLiteral("id,email"));
        }
        // An empty first-record page is a 404 failure.
        try {
            test::await(client.getFirstListItem(QStringLiteral("search_users"),
                                                QStringLiteral("email = \"nobody\"")));
            QFAIL("no failure");
        } catch (const PocketBaseError &error) {
            QCOMPARE(error.status(), 404);
        }
    }

    void sseParser_data() {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("events"); // "id|event|data"
        QTest::newRow("one event")
            << QList<QByteArray>{"id:abc\nevent:PB_CONNECT\ndata:{\"clientId\":\"abc\"}\n\n"}
            << QStringList{"abc|PB_CONNECT|{\"clientId\":\"abc\"}"};
        // The cuts fall inside a field name, inside the data and before the blank line. The parser
        // has to keep the unfinished line and the fields read so far until the next chunk.
        QTest::newRow("split across chunks")
            << QList<QByteArray>{"id:a\nev", "ent:@oauth2\ndata:{\"x\"", ":1}\n", "\n"}
            << QStringList{"a|@oauth2|{\"x\":1}"};
        QTest::newRow("CRLF and a space after the colon")
            << QList<QByteArray>{"id: a\r\nevent: e\r\ndata: d\r\n\r\n"} << QStringList{"a|e|d"};
        // The blank line after the comment sends no event, and an event without an id line has an
        // empty id here.
        QTest::newRow("two events, comment ignored")
            << QList<QByteArray>{": hi\n\nevent:a\ndata:1\n\nevent:b\ndata:2\n\n"}
            << QStringList{"|a|1", "|b|2"};
        // Only a blank line completes an event, so one that has all its fields but no blank line
        // is not reported.
        QTest::newRow("unfinished event waits")
            << QList<QByteArray>{"event:a\ndata:1\n"} << QStringList{};
        // A "data" line without a colon is a data field with an empty value; each data line
        // adds a line, empty ones too.
        QTest::newRow("bare data line")
            << QList<QByteArray>{"data\ndata:x\n\n"} << QStringList{"||\nx"};
        QTest::newRow("empty first data line")
            << QList<QByteArray>{"data:\ndata: x\n\n"} << QStringList{"||\nx"};
        QTest::newRow("empty last data line")
            << QList<QByteArray>{"data:x\ndata\n\n"} << QStringList{"||x\n"};
        QTest::newRow("only a bare data line")
            << QList<QByteArray>{"event:a\ndata\n\n"} << QStringList{"|a|"};
        // A blank line without data discards the event, including its name: the following data
        // arrives with an empty event name, not with a.
        QTest::newRow("no data line, no event")
            << QList<QByteArray>{"event:a\n\n", "data:1\n\n"} << QStringList{"||1"};
    }
    void sseParser() {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, events);
        // One parser takes all chunks of a row in order, since what is left over from one chunk
        // belongs to the next.
        SseParser parser;
        QStringList got;
        for (const auto &chunk : chunks)
            for (const auto &event : parser.feed(chunk))
                got << event.id + "|" + event.event + "|" + QString::fromUtf8(event.data);
        QCOMPARE(got, events);
    }

    void oauthRedirectFailures_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("message");
        QTest::newRow("provider error") << "error"
                                        << "OAuth2 redirect error or missing code.";
        QTest::newRow("missing code") << "no-code"
                                      << "OAuth2 redirect error or missing code.";
        QTest::newRow("foreign state") << "foreign-state"
                                       << "State parameters don't match.";
        QTest::newRow("stream dropped") << "drop"
                                        << "The realtime connection was interrupted.";
    }
    void oauthRedirectFailures() {
        QFETCH(QString, mode);
        QFETCH(QString, message);
        AuthStore store;
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        QList<QUrl> opened;
        std::exception_ptr failure;
        bool done = false;
        // The sign-in runs as a coroutine beside the test, which has to act as the provider while
        // the sign-in waits. The lambda and the variables it refers to must outlive the coroutine,
        // so the test waits for done before it checks the result.
        auto run = [&]() -> QCoro::Task<> {
            try {
                auto signingIn =
                    client.authWithOAuth2(QStringLiteral("users"), QStringLiteral("google"),
                                          [&](const QUrl &url) { opened << url; });
                co_await std::move(signingIn);
            } catch (...) {
                // The exception is kept and examined later in the test function, because the
                // QCOMPARE checks there need to return from that function.
                failure = std::current_exception();
            }
            done = true;
        };
        auto running = run();
        // QTRY_COMPARE runs the event loop until the sign-in page has been requested. Only then is
        // there an address to read the state from.
        QTRY_COMPARE(opened.size(), 1);
        const QString state = QUrlQuery(opened.first()).queryItemValue(QStringLiteral("state"));
        // The state in the opened address must be the one the backend is waiting for, or the
        // redirect sent below would not reach this sign-in.
        QCOMPARE(m_backend.pendingOAuthStates(), QStringList{state});
        if (mode == QLatin1String("drop"))
            m_backend.dropRealtimeClients();
        else if (mode == QLatin1String("error"))
            QVERIFY(m_backend.sendOAuthRedirect(state, QStringLiteral("c"),
                                                QStringLiteral("access_denied")));
        else if (mode == QLatin1String("foreign-state"))
            QVERIFY(m_backend.sendOAuthRedirect(state, QStringLiteral("c"), QString(),
                                                QStringLiteral("someone-else")));
        else if (mode == QLatin1String("no-code"))
            QVERIFY(m_backend.sendOAuthRedirect(state, QString()));
        QTRY_VERIFY(done);
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &error) {
            QCOMPARE(QString::fromUtf8(error.what()).contains(message), true);
        }
        QCOMPARE(store.token(), QString());
        // All four failures come before the code is exchanged, so the backend must not have
        // received that request.
        QVERIFY(
            m_backend.requests("POST", QStringLiteral("/api/collections/users/auth-with-oauth2"))
                .isEmpty());
    }

    void oauthMessageChecks_data() {
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QString>("result"); // the code, or the failure's message
        QTest::newRow("good") << QByteArray(R"({"state":"cid","code":"c1"})") << "c1";
        QTest::newRow("foreign state")
            << QByteArray(R"({"state":"other","code":"c1"})") << "State parameters don't match.";
        QTest::newRow("no state") << QByteArray(R"({"code":"c1"})")
                                  << "State parameters don't match.";
        // Text that is not JSON yields no state, and the state is checked first, so it gives the
        // same message as a foreign one.
        QTest::newRow("not JSON") << QByteArray("nope") << "State parameters don't match.";
        // A reported error wins even when the state is right and a code is present.
        QTest::newRow("provider error") << QByteArray(R"({"state":"cid","code":"c1","error":"x"})")
                                        << "OAuth2 redirect error or missing code.";
        QTest::newRow("empty code") << QByteArray(R"({"state":"cid","code":""})")
                                    << "OAuth2 redirect error or missing code.";
    }
    // Puts the code or the failure's message into one string, so each row needs a single expected
    // value. The expected state is cid throughout.
    void oauthMessageChecks() {
        QFETCH(QByteArray, message);
        QFETCH(QString, result);
        QString got;
        try {
            got = oauth2CodeFrom(message, QStringLiteral("cid"));
        } catch (const Failure &error) {
            got = error.message();
        }
        QCOMPARE(got, result);
    }

    void missingProviderFailsWithItsMessage() {
        AuthStore store;
        PocketBaseClient client(m_backend.baseUrlText(), &store);
        try {
            test::await(client.authWithOAuth2(QStringLiteral("users"), QStringLiteral("github"),
                                              [](const QUrl &) {}));
            QFAIL("no failure");
        } catch (const Failure &error) {
            QCOMPARE(error.message(), QStringLiteral("missing provider github"));
        }
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop that the network calls
// need without requiring a display. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestPocketBaseClient)
#include "test_pocketbase_client.moc"
