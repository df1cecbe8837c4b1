// The loopback PocketBase over real HTTP: what a client sees from QNetworkAccessManager.
// (No raw string literals in this file: the moc of Qt 6.4 cannot read them.)
#include "collections.h"
#include "fake_pocketbase.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

using hourlune::test::FakePocketBase;
using hourlune::test::FakeUser;

namespace {

// Drives the fake PocketBase server through real HTTP requests and checks status codes, JSON
// bodies, access rules, sign-in, realtime events and fault injection. Ordinary requests go through
// a blocking send() that returns an Answer, while realtime streams stay open beside it and are
// parsed by SseReader into a list of events. The event loop must run for a stream to deliver, so
// stream tests wait with QTRY_COMPARE on the number of events. Server, users and rules are rebuilt
// around each test function, and a test may also reach into the server object directly to seed
// records or inspect what was stored.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray body;
    // The const return type makes operator[] pick the read-only overload, so a missing key reads
    // as undefined instead of being inserted and lookups chain freely. A body that is not a JSON
    // object gives an empty object.
    const QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
    QJsonArray items() const { return json()["items"].toArray(); }
    // QJsonArray::at yields an undefined value for an index out of range, so a missing item
    // becomes an empty object and the comparison on it fails without a crash.
    const QJsonObject item(qsizetype i) const { return items().at(i).toObject(); }
};

// Encodes a query value the way the client must (like JavaScript's encodeURIComponent).
QString enc(const QString &value) {
    // QUrl::toPercentEncoding leaves only letters, digits and - . _ ~ as they are. For example,
    // a+b becomes a%2Bb, so the plus survives a server that reads a raw plus as a space, and an &
    // inside a value cannot split the query.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// One parsed event. A field whose line was absent from the event stays empty, and data holds the
// payload already parsed as a JSON object.
struct SseEvent {
    QString id;
    QString name;
    QJsonObject data;
};

// Reads server-sent events off a streaming reply.
class SseReader : public QObject {
public:
    // Reading happens only in the readyRead handler, so create the reader right after the request,
    // before the event loop runs again. The reply is borrowed, not owned. Using this as the
    // connection's context drops the handler when the reader, a local in the tests, goes out of
    // scope before the reply is deleted.
    explicit SseReader(QNetworkReply *reply)
        : m_reply(reply) {
        connect(reply, &QNetworkReply::readyRead, this, [this] {
            // Network chunks need not match event borders: one readyRead may bring half an event
            // or several. The bytes are collected here, and an incomplete tail waits in the buffer
            // for the next chunk.
            m_buffer += m_reply->readAll();
            qsizetype end;
            // A blank line ends an event, so the two newlines in a row mark the border. The loop
            // takes out each complete event before it returns to waiting.
            while ((end = m_buffer.indexOf("\n\n")) >= 0) {
                SseEvent event;
                for (const QByteArray &line : m_buffer.left(end).split('\n')) {
                    // The text after the colon is taken verbatim: "id:abc" gives "abc" from offset
                    // 3. The offsets 3, 6 and 5 are the lengths of the three prefixes and must
                    // change along with them.
                    if (line.startsWith("id:"))
                        event.id = QString::fromUtf8(line.mid(3));
                    else if (line.startsWith("event:"))
                        event.name = QString::fromUtf8(line.mid(6));
                    else if (line.startsWith("data:"))
                        event.data = QJsonDocument::fromJson(line.mid(5)).object();
                }
                events.append(event);
                // Removes the event and its two closing newlines. Leaving those in would make the
                // next search find the same border again.
                m_buffer.remove(0, end + 2);
            }
        });
    }
    // Events in order of arrival, kept for the whole connection. Index 0 is the connect event, so
    // the first event a test causes is at index 1.
    QList<SseEvent> events;

private:
    // Must outlive the reader's handler, which reads from it on each readyRead.
    QNetworkReply *m_reply;
    QByteArray m_buffer;
};

} // namespace

// Qt Test runs init() before and cleanup() after each test function and each data row, so tests do
// not depend on one another's records. The network access manager and the object itself live
// through the whole run.
class TestFakePocketBaseServer : public QObject {
    Q_OBJECT

    FakePocketBase *m_pb = nullptr;
    // Shared by send() and the streaming requests. It parents the replies it creates, but the
    // tests still release theirs with deleteLater.
    QNetworkAccessManager m_nam;
    // Record ids of the three users that init() creates. They are valid only for the server of the
    // current test.
    QString m_ana, m_bo, m_cy;

    // Sends one request and blocks until its reply finishes. The path and query must already be
    // percent-encoded, with enc() for values. The nested event loop goes on handling events
    // meanwhile, so an open stream's SseReader can receive during the call.
    Answer send(const QByteArray &method, const QString &pathAndQuery, const QByteArray &token = {},
                const QByteArray &body = {}) {
        // fromEncoded takes the text as already encoded, so %2B and a raw plus reach the server as
        // two different things, which the filter tests rely on.
        QNetworkRequest request(QUrl::fromEncoded((m_pb->baseUrlText() + pathAndQuery).toUtf8()));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        // A fixed value that recordsWhatArrived looks for in the server's request log.
        request.setRawHeader("Accept-Language", "en-US");
        // A guest request carries no Authorization header at all, rather than a blank one.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", token);
        // sendCustomRequest takes the method as text, so GET, POST, PATCH and DELETE share one
        // path and can each carry a body.
        QNetworkReply *reply = m_nam.sendCustomRequest(request, method, body);
        QEventLoop loop;
        // Failed requests emit finished too, so a refused connection also ends the loop. No
        // timeout is set here, which is why stallsWhenAsked builds its own request.
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Without an HTTP response the status attribute is an invalid variant and toInt gives 0.
        // The error field then tells why, as injectsFailuresAndStops checks after stopping the
        // server.
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                      reply->error(), reply->readAll()};
        reply->deleteLater();
        return answer;
    }
    // Gets the token from the server object instead of signing in over HTTP, so it adds nothing to
    // the request log: recordsWhatArrived calls it and still counts one request.
    QByteArray tokenOf(const QString &id) { return m_pb->issueToken(id); }

private Q_SLOTS:
    // Starts a server with three users who have no friend requests between them. Counts elsewhere
    // build on these three, such as the 7 users in listsPages and the 3 in the existing-user
    // sign-in. Only Ana gets an avatar and a status.
    void init() {
        m_pb = new FakePocketBase(this);
        // No port is passed, so the tests take the real one from port() or baseUrlText(). A
        // QVERIFY that fails in init() makes Qt Test skip the test function.
        QVERIFY(m_pb->start());
        QVERIFY(m_pb->port() != 0);
        m_ana = m_pb->addUser({.id = "anaaaaaaaaaaaaa",
                               .email = "ana@example.com",
                               .name = "Ana",
                               .avatar = "ana_k1q2w3e4r5.png",
                               .status = "here"});
        m_bo = m_pb->addUser({.id = "boooooooooooooo", .email = "bo@example.com", .name = "Bo"});
        m_cy = m_pb->addUser({.id = "cyyyyyyyyyyyyyy", .email = "cy@example.com", .name = "Cy"});
    }
    void cleanup() {
        // Deletes at once instead of waiting for the parent, which lives until the run ends.
        // Records, rules, clock and queued failures held by the server go with it.
        delete m_pb;
        m_pb = nullptr;
    }

    // Each row lists the paging fields and names expected from the seven users that exist once
    // listsPages has added four. The rows with status 400 hold zeros only to fill the columns,
    // since the test returns before fetching them.
    void listsPages_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("perPage");
        QTest::addColumn<int>("totalItems");
        QTest::addColumn<int>("totalPages");
        QTest::addColumn<QStringList>("names");
        // Creation order and alphabetical order are the same here, so rows without a sort pass for
        // either.
        const QStringList all{"Ana", "Bo", "Cy", "D", "E", "F", "G"};
        // Expects page 1 with a page size of 30. Seven users then fit on ceil(7 / 30) = 1 page.
        QTest::newRow("defaults") << "" << 200 << 1 << 30 << 7 << 1 << all;
        QTest::newRow("first page")
            << "perPage=3" << 200 << 1 << 3 << 7 << 3 << QStringList{"Ana", "Bo", "Cy"};
        // Pages 1 and 2 take six of the seven users, so page 3 holds only G. The total is ceil(7 /
        // 3) = 3 pages.
        QTest::newRow("short last page")
            << "page=3&perPage=3" << 200 << 3 << 3 << 7 << 3 << QStringList{"G"};
        // A page beyond the last is no error: the asked number 4 comes back unchanged, with the
        // true totals and no items.
        QTest::newRow("past the end")
            << "page=4&perPage=3" << 200 << 4 << 3 << 7 << 3 << QStringList{};
        // With the count skipped, both totals are reported as -1, not 0, so a client can tell "not
        // counted" from "none".
        QTest::newRow("skipTotal")
            << "perPage=2&skipTotal=true" << 200 << 1 << 2 << -1 << -1 << QStringList{"Ana", "Bo"};
        // The value matters, not just the presence of the key: 0 keeps the count, giving ceil(7 /
        // 2) = 4 pages.
        QTest::newRow("skipTotal false")
            << "perPage=2&skipTotal=0" << 200 << 1 << 2 << 7 << 4 << QStringList{"Ana", "Bo"};
        // A page size above 1000 is lowered to 1000 and reported as such, not refused.
        QTest::newRow("perPage clamped") << "perPage=5000" << 200 << 1 << 1000 << 7 << 1 << all;
        QTest::newRow("page 0 is page 1")
            << "page=0&perPage=1" << 200 << 1 << 1 << 7 << 7 << QStringList{"Ana"};
        // The leading minus turns the order around, so the first page of two holds G and F.
        QTest::newRow("sort descending")
            << "sort=-name&perPage=2" << 200 << 1 << 2 << 7 << 4 << QStringList{"G", "F"};
        QTest::newRow("bad page") << "page=x" << 400 << 0 << 0 << 0 << 0 << QStringList{};
        QTest::newRow("bad skipTotal")
            << "skipTotal=maybe" << 400 << 0 << 0 << 0 << 0 << QStringList{};
        QTest::newRow("unknown sort field")
            << "sort=nope" << 400 << 0 << 0 << 0 << 0 << QStringList{};
    }
    void listsPages() {
        QFETCH(QString, query);
        QFETCH(int, status);
        // Paging and filters, not the directory's rule, are what this checks: any signed-in user
        // lists every record here.
        m_pb->setRule("search_users", "listRule", QStringLiteral("@request.auth.id != ''"));
        // The guard runs on every way out of the function, including the early return below and a
        // failing QCOMPARE, which returns as well. It puts back the list rule that findCollection
        // reports.
        auto restore = qScopeGuard([this] {
            m_pb->setRule("search_users", "listRule",
                          hourlune::test::findCollection("search_users")->listRule);
        });
        // Added after Ana, Bo and Cy, making seven. No id is passed for these.
        for (const char *name : {"D", "E", "F", "G"})
            m_pb->addUser({.email = QString(name) + "@example.com", .name = name});
        const Answer a =
            send("GET", "/api/collections/search_users/records?" + query, tokenOf(m_ana));
        QCOMPARE(a.status, status);
        // An error body repeats the HTTP status and has a message ending in a full stop and a data
        // object. The paging columns have no meaning for these rows, so the test stops here.
        if (status != 200) {
            QCOMPARE(a.json()["status"].toInt(), status);
            QVERIFY(a.json()["message"].toString().endsWith('.'));
            QVERIFY(a.json()["data"].isObject());
            return;
        }
        QFETCH(int, page);
        QFETCH(int, perPage);
        QFETCH(int, totalItems);
        QFETCH(int, totalPages);
        QFETCH(QStringList, names);
        QCOMPARE(a.json()["page"].toInt(), page);
        QCOMPARE(a.json()["perPage"].toInt(), perPage);
        QCOMPARE(a.json()["totalItems"].toInt(), totalItems);
        QCOMPARE(a.json()["totalPages"].toInt(), totalPages);
        QStringList got;
        for (const QJsonValue &item : a.items())
            got.append(item["name"].toString());
        QCOMPARE(got, names);
        // The row past the end has no first item to inspect.
        if (!a.items().isEmpty()) {
            const QJsonObject first = a.item(0);
            QCOMPARE(first["collectionName"].toString(), "search_users");
            // Comparing sets ignores key order but fails on a missing as well as an extra key. The
            // directory therefore shows exactly these six, and private fields such as status and
            // place stay out.
            const QStringList keys = first.keys();
            QCOMPARE(
                QSet<QString>(keys.begin(), keys.end()),
                (QSet<QString>{"collectionId", "collectionName", "id", "name", "email", "avatar"}));
        }
    }

    // Each filter passes through three layers of quoting: the C++ literal, the filter's own string
    // syntax and percent-encoding. Read a row by undoing them in that order.
    void filtersOverHttp_data() {
        QTest::addColumn<QString>("encodedQuery");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("emails");
        QTest::newRow("contains") << "filter=" + enc("email ~ \"O@EXAMPLE\"") << true << 200
                                  << QStringList{"bo@example.com"};
        // Once decoded, the filter's string is a quote followed by two bars. The escaped quote
        // does not end the string, so the bars are searched for as text and match the address of
        // the user named Quote.
        QTest::newRow("bound quotes and || match literally")
            << "filter=" + enc("email ~ \"\\\"||\"") << true << 200
            << QStringList{"q\"||x@example.com"};
        // Without the escape, the second quote closes the string, the bars become the "or"
        // operator and the last quote opens a string that never ends. The result is a 400.
        QTest::newRow("pasted quotes break the filter")
            << "filter=" + enc("email ~ \"\"||\"") << true << 400 << QStringList{};
        QTest::newRow("encoded plus")
            << "filter=" + enc("email ~ \"a+b\"") << true << 200 << QStringList{"a+b@example.com"};
        // Only the two halves are encoded, and the plus between them is sent raw. The server
        // decodes it to a space and looks for "a b", which no address contains.
        QTest::newRow("raw plus reads as a space")
            << "filter=" + enc("email ~ \"a") + "+" + enc("b\"") << true << 200 << QStringList{};
        // Both ids match one branch each, and the records come back in the order they were added.
        QTest::newRow("or of ids")
            << "filter=" + enc("id = \"boooooooooooooo\" || id = \"cyyyyyyyyyyyyyy\"") << true
            << 200 << QStringList{"bo@example.com", "cy@example.com"};
        QTest::newRow("malformed") << "filter=" + enc("email ~") << true << 400 << QStringList{};
        // The field status exists on users but not in this directory, so naming it is an error and
        // not merely a filter without matches.
        QTest::newRow("unknown field")
            << "filter=" + enc("status = \"x\"") << true << 400 << QStringList{};
        // Being signed in does not help: a client filter that names @request is refused with 403,
        // unlike the 400 for bad syntax.
        QTest::newRow("request macros are for rules only")
            << "filter=" + enc("id != @request.auth.id") << true << 403 << QStringList{};
        // The list rule set by the test needs a signed-in user. A guest fails it for each record,
        // so the answer is a successful empty list and not an error.
        QTest::newRow("guest sees nothing")
            << "filter=" + enc("email ~ \"example\"") << false << 200 << QStringList{};
    }
    void filtersOverHttp() {
        QFETCH(QString, encodedQuery);
        QFETCH(bool, signedIn);
        QFETCH(int, status);
        QFETCH(QStringList, emails);
        // Paging and filters, not the directory's rule, are what this checks: any signed-in user
        // lists every record here.
        m_pb->setRule("search_users", "listRule", QStringLiteral("@request.auth.id != ''"));
        auto restore = qScopeGuard([this] {
            m_pb->setRule("search_users", "listRule",
                          hourlune::test::findCollection("search_users")->listRule);
        });
        // The two addresses hold the characters the rows test: a quote with bars, and a plus. They
        // must exist before the request is sent.
        m_pb->addUser({.email = "q\"||x@example.com", .name = "Quote"});
        m_pb->addUser({.email = "a+b@example.com", .name = "Plus"});
        const Answer a = send("GET", "/api/collections/search_users/records?" + encodedQuery,
                              signedIn ? tokenOf(m_ana) : QByteArray());
        QCOMPARE(a.status, status);
        if (status != 200) {
            QCOMPARE(a.json()["status"].toInt(), status);
            return;
        }
        QStringList got;
        for (const QJsonValue &item : a.items())
            got.append(item["email"].toString());
        QCOMPARE(got, emails);
    }

    // Checks how expand and fields shape a record, and that an expanded record is still subject to
    // the reader's rights. Two requests are set up: Bo's to Ana is pending, Ana's to Cy is
    // approved.
    void expandsAndProjects() {
        m_pb->addFriendRequest(m_bo, m_ana, "requested");
        m_pb->addFriendRequest(m_ana, m_cy, "approved");
        const QString base = "/api/collections/friends_requests/records?perPage=500&skipTotal=1";

        // The recipient sees the requester through expand; e-mail only for herself.
        Answer a =
            send("GET",
                 base + "&filter=" + enc("to = \"" + m_ana + "\" && status = \"requested\"") +
                     "&expand=to,from",
                 tokenOf(m_ana));
        QCOMPARE(a.status, 200);
        QCOMPARE(a.items().size(), 1);
        // A pending recipient may read the requester, so Bo appears, but without his e-mail. Ana's
        // own record in the same expand keeps hers.
        const QJsonObject expand = a.item(0)["expand"].toObject();
        QCOMPARE(expand["from"]["name"].toString(), "Bo");
        QVERIFY(!expand["from"].toObject().contains("email"));
        QCOMPARE(expand["to"]["email"].toString(), "ana@example.com");
        QCOMPARE(expand["to"]["status"].toString(), "here");

        // Approved friends from either side.
        a = send(
            "GET",
            base + "&filter=" +
                enc("(from = \"" + m_cy + "\" || to = \"" + m_cy + "\") && status = \"approved\"") +
                "&expand=from,to",
            tokenOf(m_cy));
        QCOMPARE(a.items().size(), 1);
        QCOMPARE(a.item(0)["expand"]["from"]["name"].toString(), "Ana");

        // A pending sender cannot read the other user: the key is left out of expand.
        a = send("GET", base + "&filter=" + enc("from = \"" + m_bo + "\"") + "&expand=to",
                 tokenOf(m_bo));
        QCOMPARE(a.items().size(), 1);
        QVERIFY(a.item(0).contains("expand"));
        QVERIFY(!a.item(0)["expand"].toObject().contains("to"));

        // fields keeps only the named keys; dotted paths reach into expand.
        a = send("GET", base + "&filter=" + enc("from = \"" + m_bo + "\"") + "&fields=to",
                 tokenOf(m_bo));
        // Comparing the whole object proves that nothing besides the named key is left, not even
        // the id.
        QCOMPARE(a.item(0), (QJsonObject{{"to", m_ana}}));
        a = send("GET",
                 base + "&filter=" + enc("to = \"" + m_ana + "\"") +
                     "&expand=from&fields=" + enc("id,expand.from.name"),
                 tokenOf(m_ana));
        QCOMPARE(a.item(0)["expand"].toObject(),
                 (QJsonObject{{"from", QJsonObject{{"name", "Bo"}}}}));
        // QJsonObject returns its keys sorted, hence expand before id. The record's other fields
        // are gone although they were not expanded.
        QCOMPARE(a.item(0).keys(), (QStringList{"expand", "id"}));
        // Pagination keys stay with fields.
        QCOMPARE(a.json()["perPage"].toInt(), 500);

        // Someone else's requests are invisible.
        a = send("GET", base, tokenOf(m_cy));
        QCOMPARE(a.items().size(), 1);
        QCOMPARE(a.item(0)["from"].toString(), m_ana);
    }

    // Follows one friend request from creation through approval to deletion, trying the forbidden
    // variants at each stage. The steps depend on one another: later checks use the id created
    // first and the friendship its approval brings.
    void enforcesWriteRules() {
        const QString records = "/api/collections/friends_requests/records";
        const QByteArray request =
            QJsonDocument(QJsonObject{{"from", m_bo}, {"to", m_ana}, {"status", "requested"}})
                .toJson(QJsonDocument::Compact);

        Answer a = send("POST", records, tokenOf(m_bo), request);
        QCOMPARE(a.status, 200); // not 201
        const QString id = a.json()["id"].toString();
        QCOMPARE(id.size(), 15);
        QCOMPARE(a.json()["status"].toString(), "requested");
        QVERIFY(!a.json()["created"].toString().isEmpty());

        // The same pair of sender and recipient may exist once. The error is reported under the
        // field to, the last one of the unique index.
        a = send("POST", records, tokenOf(m_bo), request);
        QCOMPARE(a.status, 400);
        QCOMPARE(a.json()["data"]["to"]["code"].toString(), "validation_not_unique");
        QCOMPARE(send("POST", records, tokenOf(m_cy), request).status, 400); // not the sender
        QCOMPARE(send("POST", records, {}, request).status, 400);            // guest
        QCOMPARE(send("POST", records, tokenOf(m_bo), "{nope").status, 400);
        // The recipient must be an existing record. The error code sits under the relation field
        // that points nowhere.
        QCOMPARE(send("POST", records, tokenOf(m_bo),
                      QJsonDocument(QJsonObject{{"from", m_bo},
                                                {"to", "missingmissing1"},
                                                {"status", "requested"}})
                          .toJson())
                     .json()["data"]["to"]["code"]
                     .toString(),
                 "validation_missing_rel_records");
        // The directory is a view over users and has no create rule, so even a signed-in user
        // cannot add to it.
        QCOMPARE(send("POST", "/api/collections/search_users/records", tokenOf(m_bo), "{}").status,
                 400);

        const QByteArray approve = "{\"status\":\"approved\"}";
        // Only the recipient may approve. A record the caller may not update answers 404, as if it
        // did not exist, rather than 403.
        QCOMPARE(send("PATCH", records + "/" + id, tokenOf(m_bo), approve).status, 404); // sender
        // The recipient may approve but not rewrite the sender in the same change. The whole patch
        // is refused, so the request is still pending for the valid approval that follows.
        QCOMPARE(send("PATCH", records + "/" + id, tokenOf(m_ana),
                      "{\"status\":\"approved\",\"from\":\"" + m_cy.toUtf8() + "\"}")
                     .status,
                 404);
        a = send("PATCH", records + "/" + id, tokenOf(m_ana), approve);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json()["status"].toString(), "approved");
        // Reads the stored record from the server object, so this proves the change was saved and
        // not just echoed in the answer.
        QCOMPARE(m_pb->record("friends_requests", id)["status"].toString(), "approved");

        // Own user record only.
        const QByteArray profile = "{\"status\":\"away\",\"place\":{\"name\":\"Lyon\"}}";
        QCOMPARE(
            send("PATCH", "/api/collections/users/records/" + m_ana, tokenOf(m_bo), profile).status,
            404);
        // The owner's answer includes her own e-mail, while the internal tokenKey is left out even
        // for her.
        a = send("PATCH", "/api/collections/users/records/" + m_ana, tokenOf(m_ana), profile);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json()["status"].toString(), "away");
        QCOMPARE(a.json()["place"]["name"].toString(), "Lyon");
        QCOMPARE(a.json()["email"].toString(), "ana@example.com");
        QVERIFY(!a.json().contains("tokenKey"));

        // Friends can now read each other; strangers cannot.
        QCOMPARE(send("GET", "/api/collections/users/records/" + m_ana, tokenOf(m_bo))
                     .json()["status"]
                     .toString(),
                 "away");
        QCOMPARE(send("GET", "/api/collections/users/records/" + m_ana, tokenOf(m_cy)).status, 404);

        // An outsider cannot delete the request, but Bo, its sender, can, even after approval.
        // Success is 204 without a body.
        QCOMPARE(send("DELETE", records + "/" + id, tokenOf(m_cy)).status, 404);
        a = send("DELETE", records + "/" + id, tokenOf(m_bo));
        QCOMPARE(a.status, 204);
        QVERIFY(a.body.isEmpty());
        QCOMPARE(send("GET", records + "/" + id, tokenOf(m_bo)).status, 404);
        // A path ending in a slash names a record with no id and gives 404. It does not fall back
        // to the list.
        QCOMPARE(send("GET", "/api/collections/friends_requests/records/", tokenOf(m_bo)).status,
                 404);
    }

    void checksTokens() {
        // Set the clock and the lifetime before issuing the token, because both decide when it
        // expires.
        m_pb->setNow(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
        m_pb->setTokenLifetime(std::chrono::hours(1));
        const QByteArray token = tokenOf(m_ana);
        // This list tells who the server takes the caller for: Ana finds her own record, while a
        // guest gets a successful answer with no items. The checks below therefore compare item
        // counts of 1 and 0.
        const QString me = "/api/collections/users/records?filter=" + enc("id = \"" + m_ana + "\"");
        QCOMPARE(send("GET", me, token).items().size(), 1);
        // The token is accepted bare or after the word Bearer, in either case.
        QCOMPARE(send("GET", me, "Bearer " + token).items().size(), 1);
        QCOMPARE(send("GET", me, "bearer " + token).items().size(), 1);
        QByteArray tampered = token;
        // Changes the next-to-last character, because the last one of a base64url text may carry
        // unused bits and could decode to the same bytes. Choosing B when it is already A makes
        // sure the character really differs.
        tampered[tampered.size() - 2] = tampered[tampered.size() - 2] == 'A' ? 'B' : 'A';
        QCOMPARE(send("GET", me, tampered).items().size(), 0);

        Answer a = send("POST", "/api/collections/users/auth-refresh", token);
        QCOMPARE(a.status, 200);
        QCOMPARE(a.json()["record"]["id"].toString(), m_ana);
        QCOMPARE(a.json()["record"]["email"].toString(), "ana@example.com");
        const QByteArray refreshed = a.json()["token"].toString().toLatin1();
        // The token is a JWT: header, claims and signature, separated by dots. The middle part is
        // base64url without padding, so both decoding options are needed.
        const QList<QByteArray> parts = refreshed.split('.');
        QCOMPARE(parts.size(), 3);
        const QJsonObject claims =
            QJsonDocument::fromJson(
                QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding |
                                                     QByteArray::OmitTrailingEquals))
                .object();
        QCOMPARE(claims["id"].toString(), m_ana);
        QCOMPARE(claims["type"].toString(), "auth");
        // The expiry counts whole seconds on the server's settable clock: now plus one hour, or
        // 3600.
        QCOMPARE(claims["exp"].toInteger(), m_pb->now().toSecsSinceEpoch() + 3600);

        // Two hours exceed the one-hour lifetime, so the token issued at noon is an hour past its
        // end.
        m_pb->advanceClock(std::chrono::hours(2));
        QCOMPARE(m_pb->authenticatedUser(token), QString());
        QCOMPARE(send("GET", me, token).items().size(), 0); // expired: a guest
        // Listing treats an expired token as a guest, but refreshing needs a real session and
        // answers 401, for an expired token and for none.
        a = send("POST", "/api/collections/users/auth-refresh", token);
        QCOMPARE(a.status, 401);
        QCOMPARE(a.json()["status"].toInt(), 401);
        QCOMPARE(send("POST", "/api/collections/users/auth-refresh").status, 401);

        const QByteArray fresh = tokenOf(m_ana);
        QCOMPARE(m_pb->authenticatedUser(fresh), m_ana);
        // The token is still within its time, so only the invalidation can explain why it no
        // longer names a user.
        m_pb->invalidateTokens(m_ana);
        QCOMPARE(m_pb->authenticatedUser(fresh), QString());
    }

    // Walks through the whole sign-in in the order a client needs it: fetch the provider data,
    // open the stream, subscribe with the stream's client id, receive the code as an event, then
    // exchange it for a session.
    void signsInThroughOAuth2() {
        // Auth methods with a "google" provider in both spellings.
        Answer methods = send("GET", "/api/collections/users/auth-methods");
        QCOMPARE(methods.status, 200);
        const QJsonObject google = methods.json()["oauth2"]["providers"][0].toObject();
        QCOMPARE(google["name"].toString(), "google");
        // The address ends with an open redirect_uri parameter. The client completes it by
        // appending its own encoded redirect address.
        QVERIFY(google["authUrl"].toString().endsWith("&redirect_uri="));
        QCOMPARE(google["authURL"], google["authUrl"]);
        QCOMPARE(methods.json()["authProviders"][0]["name"].toString(), "google");
        const QString verifier = google["codeVerifier"].toString();
        // 43 characters is the shortest code verifier that PKCE allows.
        QCOMPARE(verifier.size(), 43);

        // Realtime connection: PB_CONNECT first, id and data agree.
        QNetworkReply *stream =
            m_nam.get(QNetworkRequest(QUrl(m_pb->baseUrlText() + "/api/realtime")));
        SseReader reader(stream);
        // Waits in the event loop for the stream's first event. The reply itself stays unfinished,
        // so it cannot be awaited as send() does.
        QTRY_COMPARE(reader.events.size(), 1);
        QCOMPARE(stream->header(QNetworkRequest::ContentTypeHeader).toString(),
                 "text/event-stream");
        const SseEvent connectEvent = reader.events[0];
        QCOMPARE(connectEvent.name, "PB_CONNECT");
        const QString clientId = connectEvent.data["clientId"].toString();
        QCOMPARE(connectEvent.id, clientId);
        QCOMPARE(clientId.size(), 40);

        // Two bad subscriptions: a missing client id is a malformed request (400), an unknown one
        // is not found (404).
        QCOMPARE(send("POST", "/api/realtime", {}, "{\"subscriptions\":[\"@oauth2\"]}").status,
                 400);
        QCOMPARE(send("POST", "/api/realtime", {}, "{\"clientId\":\"nobody\",\"subscriptions\":[]}")
                     .status,
                 404);
        // The spy must exist before the POST, or it would miss the signal, which has already been
        // emitted when send() returns.
        QSignalSpy subscribed(m_pb, &FakePocketBase::oauthSubscribed);
        QCOMPARE(
            send("POST", "/api/realtime", {},
                 "{\"clientId\":\"" + clientId.toUtf8() + "\",\"subscriptions\":[\"@oauth2\"]}")
                .status,
            204);
        QCOMPARE(subscribed.size(), 1);
        // The client id doubles as the OAuth state, which is how a later redirect finds the right
        // stream.
        QCOMPARE(m_pb->pendingOAuthStates(), QStringList{clientId});

        // The browser redirect: a foreign state goes nowhere, the right one reaches the stream.
        QVERIFY(!m_pb->completeOAuth("someone-else", "code-x", {.email = "dee@example.com"}));
        QVERIFY(
            m_pb->completeOAuth(clientId, "code-1", {.email = "dee@example.com", .name = "Dee"}));
        QTRY_COMPARE(reader.events.size(), 2);
        QCOMPARE(reader.events[1].name, "@oauth2");
        QCOMPARE(reader.events[1].data, (QJsonObject{{"state", clientId}, {"code", "code-1"}}));
        // Delivering the code uses up the subscription, so no state is pending any more.
        QVERIFY(m_pb->pendingOAuthStates().isEmpty());

        // Code exchange: the user is created, then the code is spent.
        const auto body = [&](const QString &code, const QString &redirect) {
            return QJsonDocument(QJsonObject{{"provider", "google"},
                                             {"code", code},
                                             {"codeVerifier", verifier},
                                             {"redirectUrl", redirect},
                                             {"createData", QJsonObject()}})
                .toJson(QJsonDocument::Compact);
        };
        // The redirect address must be the one the code was issued for. The refusal does not use
        // up the code, since the next exchange succeeds with it.
        QCOMPARE(send("POST", "/api/collections/users/auth-with-oauth2", {},
                      body("code-1", "http://elsewhere/api/oauth2-redirect"))
                     .status,
                 400);
        Answer a = send("POST", "/api/collections/users/auth-with-oauth2", {},
                        body("code-1", m_pb->oauthRedirectUrl()));
        QCOMPARE(a.status, 200);
        const QString dee = a.json()["record"]["id"].toString();
        QCOMPARE(m_pb->userIdByEmail("dee@example.com"), dee);
        QCOMPARE(a.json()["record"]["name"].toString(), "Dee");
        QCOMPARE(a.json()["record"]["email"].toString(), "dee@example.com");
        QVERIFY(a.json()["meta"]["isNew"].toBool());
        // The returned token is a working session for the new user, not merely a filled field.
        QCOMPARE(m_pb->authenticatedUser(a.json()["token"].toString().toLatin1()), dee);
        // Repeats the exchange that just succeeded. A code works once, so this is refused.
        QCOMPARE(send("POST", "/api/collections/users/auth-with-oauth2", {},
                      body("code-1", m_pb->oauthRedirectUrl()))
                     .status,
                 400);

        // Closing the streams ends the reply.
        QSignalSpy finished(stream, &QNetworkReply::finished);
        m_pb->dropRealtimeClients();
        QTRY_COMPARE(finished.size(), 1);
        QVERIFY(m_pb->realtimeClients().isEmpty());
        stream->deleteLater();
    }

    // Takes the same route as a real browser, through the provider page and its redirects, and
    // signs in someone who already has an account.
    void signsInAnExistingUserThroughTheBrowserRedirect() {
        const QJsonObject google = send("GET", "/api/collections/users/auth-methods")
                                       .json()["oauth2"]["providers"][0]
                                       .toObject();
        QNetworkReply *stream =
            m_nam.get(QNetworkRequest(QUrl(m_pb->baseUrlText() + "/api/realtime")));
        SseReader reader(stream);
        QTRY_COMPARE(reader.events.size(), 1);
        const QString clientId = reader.events[0].id;
        QCOMPARE(
            send("POST", "/api/realtime", {},
                 "{\"clientId\":\"" + clientId.toUtf8() + "\",\"subscriptions\":[\"@oauth2\"]}")
                .status,
            204);

        // What the client opens: authUrl + redirect address, state replaced by the client id.
        QUrl url(google["authUrl"].toString() + enc(m_pb->oauthRedirectUrl()));
        QUrlQuery query(url);
        // The provider's address already has a state. It is removed first because the page refuses
        // a state given twice, as the row "state twice" below shows.
        query.removeQueryItem("state");
        query.addQueryItem("state", clientId);
        url.setQuery(query);
        // Decides whom the provider page signs in, so it must be set before that page is opened.
        // The e-mail is the one init() gave to Bo.
        m_pb->setBrowserUser({.email = "bo@example.com", .name = "Bo"});
        QNetworkReply *browser = m_nam.get(QNetworkRequest(url)); // follows the redirect
        QTRY_VERIFY(browser->isFinished());
        QCOMPARE(browser->readAll(), "Authentication completed. You can close this window.");
        browser->deleteLater();

        QTRY_COMPARE(reader.events.size(), 2);
        QCOMPARE(reader.events[1].data["state"].toString(), clientId);
        // The code is not known beforehand and has to come from the stream's event. The key is
        // spelled redirectURL here and redirectUrl in the previous test; both are accepted.
        const Answer a = send("POST", "/api/collections/users/auth-with-oauth2", {},
                              QJsonDocument(QJsonObject{{"provider", "google"},
                                                        {"code", reader.events[1].data["code"]},
                                                        {"codeVerifier", google["codeVerifier"]},
                                                        {"redirectURL", m_pb->oauthRedirectUrl()}})
                                  .toJson());
        QCOMPARE(a.status, 200);
        // The e-mail links the sign-in to Bo's existing record: the id is his, isNew is false and
        // the number of users stays at 3.
        QCOMPARE(a.json()["record"]["id"].toString(), m_bo);
        QVERIFY(!a.json()["meta"]["isNew"].toBool());
        QCOMPARE(m_pb->records("users").size(), 3);
        // The server would keep the stream open, so the client ends it before releasing the reply.
        stream->abort();
        stream->deleteLater();
    }

    // The stand-in provider page reads its query as Go does ('+' is a space) and refuses what
    // Google refuses: "scope=openid%2Bemail%2Bprofile" is one unknown scope.
    void providerPageRefusesWhatGoogleRefuses_data() {
        QTest::addColumn<QString>("change"); // "key=raw value" replacing that pair; "+key=..." adds
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        QTest::newRow("as sent") << "" << 302 << "";
        QTest::newRow("spaces as %20") << "scope=openid%20email%20profile" << 302 << "";
        QTest::newRow("plus re-encoded")
            << "scope=openid%2Bemail%2Bprofile" << 400 << "invalid_scope";
        QTest::newRow("other redirect")
            << "redirect_uri=http%3A%2F%2Fevil.example%2Fcb" << 400 << "redirect_uri_mismatch";
        QTest::newRow("state twice") << "+state=again" << 400 << "invalid_request";
        QTest::newRow("no state") << "state=" << 400 << "invalid_request";
    }
    void providerPageRefusesWhatGoogleRefuses() {
        QFETCH(QString, change);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QString authUrl = send("GET", "/api/collections/users/auth-methods")
                                    .json()["oauth2"]["providers"][0]["authURL"]
                                    .toString();
        // Pins the form the rows build on: the scopes are joined by raw pluses, which the page
        // reads as spaces.
        QVERIFY(authUrl.contains("&scope=openid+email+profile&"));
        // Takes what follows the first question mark and splits it into pairs without decoding
        // them. An & inside a value is encoded, so it cannot cause a false split.
        QStringList pairs =
            QString(authUrl + enc(m_pb->oauthRedirectUrl())).section('?', 1).split('&');
        // The leading plus is only a marker and is cut off. "+state=again" adds a second state
        // pair next to the one already there.
        if (change.startsWith('+')) {
            pairs << change.mid(1);
        } else if (!change.isEmpty()) {
            // Replaces the pair with the same key and leaves the others alone. The new value goes
            // in raw, so the row decides its exact encoding.
            for (QString &pair : pairs)
                if (pair.section('=', 0, 0) == change.section('=', 0, 0))
                    pair = change;
        }
        m_pb->setBrowserUser({.email = "bo@example.com", .name = "Bo"});
        QNetworkRequest request(QUrl::fromEncoded(
            (m_pb->baseUrlText() + "/fake-oauth2/auth?" + pairs.join('&')).toUtf8()));
        // Redirects are not followed here. Otherwise the reply would report the status of the
        // final page and the expected 302 would never be seen.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply *reply = m_nam.get(request);
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
        QVERIFY(QString::fromUtf8(reply->readAll()).contains(reason));
        reply->deleteLater();
    }

    // Collections, rules and field limits are the project's schema file's.
    void enforcesTheSchemaFile() {
        QString error;
        // HOURLUNE_BACKEND_SCHEMA has to be a string literal that names the schema file, since
        // QStringLiteral accepts nothing else.
        const auto collections =
            hourlune::test::loadCollections(QStringLiteral(HOURLUNE_BACKEND_SCHEMA), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Check the count before indexing: a failing QCOMPARE leaves the function, so the accesses
        // below stay in range. They also rely on the order users, friend requests, directory.
        QCOMPARE(collections.size(), 3);
        const auto &users = collections[0];
        QCOMPARE(users.name, "users");
        QCOMPARE(users.field("status")->max, 200);
        QCOMPARE(users.field("place")->maxSize, 4096);
        QVERIFY(users.viewRule->contains("@collection.friends_requests.status ?= 'requested'"));
        QCOMPARE(collections[1].uniqueIndexes, (QList<QStringList>{{"from", "to"}}));
        QCOMPARE(collections[2].viewSource, "users");
        QVERIFY(!collections[2].createRule.has_value());

        const QString me = "/api/collections/users/records/" + m_ana;
        // 201 characters is one more than the limit of 200 checked above.
        Answer a = send("PATCH", me, tokenOf(m_ana),
                        QJsonDocument(QJsonObject{{"status", QString(201, 'x')}}).toJson());
        QCOMPARE(a.status, 400);
        QCOMPARE(a.json()["data"]["status"]["code"].toString(), "validation_max_text_constraint");
        // The name alone has 5000 characters, so the JSON value exceeds the limit of 4096. This
        // field has its own error code.
        a = send("PATCH", me, tokenOf(m_ana),
                 QJsonDocument(QJsonObject{{"place", QJsonObject{{"name", QString(5000, 'y')}}}})
                     .toJson());
        QCOMPARE(a.status, 400);
        QCOMPARE(a.json()["data"]["place"]["code"].toString(), "validation_json_size_limit");
        QCOMPARE(send("PATCH", me, tokenOf(m_ana), "{\"status\":\"ok\"}").status, 200);

        // A pending requester is readable by the recipient only; then the recipient's answer
        // makes them friends both ways. Nobody else reads place or status.
        m_pb->addFriendRequest(m_ana, m_bo);
        QCOMPARE(send("GET", me, tokenOf(m_bo)).json()["status"].toString(), "ok");
        QCOMPARE(send("GET", "/api/collections/users/records/" + m_bo, tokenOf(m_ana)).status, 404);
        QCOMPARE(send("GET", me, tokenOf(m_cy)).status, 404);
        // For a list, unreadable records are simply left out, so Cy finds only her own.
        QCOMPARE(send("GET", "/api/collections/users/records", tokenOf(m_cy)).items().size(), 1);

        // A replaced rule is what the server then enforces.
        m_pb->setRule("search_users", "listRule", std::nullopt);
        QCOMPARE(send("GET", "/api/collections/search_users/records", tokenOf(m_ana)).status, 403);
    }

    void stallsWhenAsked() {
        m_pb->stallNext("/api/collections/users/records");
        QNetworkRequest request(QUrl(m_pb->baseUrlText() + "/api/collections/users/records"));
        // The client gives up after 300 ms. At 150 ms the reply must still be open, which shows
        // that the server is holding it back and has not answered or closed it.
        request.setTransferTimeout(300);
        QNetworkReply *reply = m_nam.get(request);
        QTest::qWait(150);
        QVERIFY(!reply->isFinished());
        QTRY_VERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        reply->deleteLater();
        // Only one request is stalled. The next one to the same path is answered normally.
        QCOMPARE(send("GET", "/api/collections/users/records", tokenOf(m_ana)).status, 200);
    }

    void redirectPassesProviderErrorsOnce() {
        QNetworkReply *stream =
            m_nam.get(QNetworkRequest(QUrl(m_pb->baseUrlText() + "/api/realtime")));
        SseReader reader(stream);
        QTRY_COMPARE(reader.events.size(), 1);
        const QString clientId = reader.events[0].id;
        QCOMPARE(
            send("POST", "/api/realtime", {},
                 "{\"clientId\":\"" + clientId.toUtf8() + "\",\"subscriptions\":[\"@oauth2\"]}")
                .status,
            204);

        const QString redirect =
            "/api/oauth2-redirect?state=" + enc(clientId) + "&error=access_denied";
        // The browser gets a failure page, while the waiting client learns the reason from the
        // error key in its event.
        QCOMPARE(send("GET", redirect).body, "Authentication failed. You can close this window.");
        QTRY_COMPARE(reader.events.size(), 2);
        QCOMPARE(reader.events[1].name, "@oauth2");
        QCOMPARE(reader.events[1].data,
                 (QJsonObject{{"state", clientId}, {"code", ""}, {"error", "access_denied"}}));
        // The subscription is spent: a second redirect reaches nobody.
        send("GET", "/api/oauth2-redirect?state=" + enc(clientId) + "&code=late");
        QVERIFY(!m_pb->sendOAuthRedirect(clientId, "later"));
        QCOMPARE(reader.events.size(), 2);
        stream->abort();
        stream->deleteLater();
    }

    void deliversRecordEvents() {
        QNetworkReply *stream =
            m_nam.get(QNetworkRequest(QUrl(m_pb->baseUrlText() + "/api/realtime")));
        SseReader reader(stream);
        QTRY_COMPARE(reader.events.size(), 1);
        const QByteArray subscribe = "{\"clientId\":\"" + reader.events[0].id.toUtf8() +
                                     "\",\"subscriptions\":[\"friends_requests/*\"]}";
        // The first subscription with a token ties the connection to Ana. Bo may not take over her
        // client id.
        QCOMPARE(send("POST", "/api/realtime", tokenOf(m_ana), subscribe).status, 204);
        QCOMPARE(send("POST", "/api/realtime", tokenOf(m_bo), subscribe).status, 403); // other user

        // Made before the visible request, so an event wrongly sent for it would disturb the
        // counts and order checked below.
        m_pb->addFriendRequest(m_bo, m_cy); // not Ana's: no event
        QCOMPARE(send("POST", "/api/collections/friends_requests/records", tokenOf(m_bo),
                      "{\"from\":\"" + m_bo.toUtf8() + "\",\"to\":\"" + m_ana.toUtf8() +
                          "\",\"status\":\"requested\"}")
                     .status,
                 200);
        QTRY_COMPARE(reader.events.size(), 2);
        // The event is named after the topic as it was subscribed, wildcard included, not after
        // the single record.
        QCOMPARE(reader.events[1].name, "friends_requests/*");
        QCOMPARE(reader.events[1].data["action"].toString(), "create");
        QCOMPARE(reader.events[1].data.value("record")["from"].toString(), m_bo);

        // Changes a test makes directly are announced too.
        const QString id = reader.events[1].data.value("record")["id"].toString();
        // Changes the record through the server object, without an HTTP request or a token, and
        // the stream still reports it as an update.
        QVERIFY(m_pb->patchRecord("friends_requests", id, {{"status", "approved"}}));
        QTRY_COMPARE(reader.events.size(), 3);
        QCOMPARE(reader.events[2].data["action"].toString(), "update");
        QCOMPARE(m_pb->record("friends_requests", id)["status"].toString(), "approved");
        QVERIFY(m_pb->removeRecord("friends_requests", id));
        QTRY_COMPARE(reader.events.size(), 4);
        QCOMPARE(reader.events[3].data["action"].toString(), "delete");
        // A record that no longer exists reads as an empty object.
        QVERIFY(m_pb->record("friends_requests", id).isEmpty());
        stream->abort();
        stream->deleteLater();
    }

    // "users/*" follows the list rule and "users/<id>" the view rule, for the connection's
    // user: a stranger's changes are never sent, a friend's once per matching topic.
    void deliversUserEventsByTheRules() {
        QNetworkReply *stream =
            m_nam.get(QNetworkRequest(QUrl(m_pb->baseUrlText() + "/api/realtime")));
        SseReader reader(stream);
        QTRY_COMPARE(reader.events.size(), 1);
        // Two topics that both match Cy's record, so one change to it can produce two events.
        const QByteArray subscribe = "{\"clientId\":\"" + reader.events[0].id.toUtf8() +
                                     "\",\"subscriptions\":[\"users/*\",\"users/" + m_cy.toUtf8() +
                                     "\"]}";
        QCOMPARE(send("POST", "/api/realtime", tokenOf(m_ana), subscribe).status, 204);
        // These two changes must stay silent: Bo has no request with Ana, and Cy has none yet.
        // Only the change after the approved request counts, giving 1 connect event + 2 topics =
        // 3.
        QVERIFY(m_pb->patchRecord("users", m_bo, {{"status", "stranger"}}));
        QVERIFY(m_pb->patchRecord("users", m_cy, {{"status", "not yet"}}));
        m_pb->addFriendRequest(m_cy, m_ana, "approved");
        QVERIFY(m_pb->patchRecord("users", m_cy, {{"status", "friend"}}));
        QTRY_COMPARE(reader.events.size(), 3);
        QCOMPARE((QStringList{reader.events[1].name, reader.events[2].name}),
                 (QStringList{"users/*", "users/" + m_cy}));
        for (int i : {1, 2}) {
            QCOMPARE(reader.events[i].data["action"].toString(), "update");
            QCOMPARE(reader.events[i].data.value("record")["status"].toString(), "friend");
        }
        // Gives a surplus event time to arrive. Without the wait, the second count could pass too
        // early.
        QTest::qWait(50);
        QCOMPARE(reader.events.size(), 3);
        stream->abort();
        stream->deleteLater();
    }

    void servesAvatarFiles() {
        // The collection can be addressed by its id, as here, or by its name, as further down. The
        // file name is the avatar that init() gave to Ana.
        Answer a = send("GET", "/api/files/_pb_users_auth_/" + m_ana + "/ana_k1q2w3e4r5.png");
        QCOMPARE(a.status, 200);
        // These are the first four bytes of the PNG signature, so the server has an image for the
        // avatar before setFile supplies any bytes.
        QVERIFY(a.body.startsWith("\x89PNG"));
        m_pb->setFile(m_ana, "ana_k1q2w3e4r5.png", "bytes");
        QCOMPARE(send("GET", "/api/files/users/" + m_ana + "/ana_k1q2w3e4r5.png").body, "bytes");
        // Only the file name stored with the user is served. Bo has no avatar, and a path without
        // a file name is not found either.
        QCOMPARE(send("GET", "/api/files/_pb_users_auth_/" + m_ana + "/other.png").status, 404);
        QCOMPARE(send("GET", "/api/files/_pb_users_auth_/" + m_bo + "/").status, 404);
    }

    void recordsWhatArrived() {
        send("GET",
             "/api/collections/search_users/records?filter=" + enc("email ~ \"a+b\"") +
                 "&sort=a;b&expand=a+b&page=1",
             tokenOf(m_ana));
        // Creating users and issuing tokens happens without HTTP, so the log holds just the one
        // request.
        QCOMPARE(m_pb->requests().size(), 1);
        const auto r = m_pb->requests("GET", "/api/collections/search_users/records").first();
        QCOMPARE(r.queryValue("filter"), "email ~ \"a+b\"");
        QVERIFY(!r.hasQueryItem("sort")); // a raw ';' drops the pair, as in Go
        // The raw plus arrives as a space, while the encoded one in the filter above is still a
        // plus.
        QCOMPARE(r.queryValue("expand"), "a b");
        // Header names are matched without regard to case: it was sent as Accept-Language.
        QCOMPARE(r.header("accept-language"), "en-US");
        QCOMPARE(r.header("Authorization"), tokenOf(m_ana));
        m_pb->clearRequests();
        QVERIFY(m_pb->requests().isEmpty());
    }

    void injectsFailuresAndStops() {
        const QString path = "/api/collections/users/records";
        // Two failures are queued. The second covers more paths but applies only to POST, so the
        // GET requests below do not use it up.
        m_pb->failNext(path, 500);
        m_pb->failNext("/api/collections/*", 400,
                       "{\"status\":400,\"message\":\"Nope.\",\"data\":{}}", "POST");
        Answer a = send("GET", path, tokenOf(m_ana));
        QCOMPARE(a.status, 500);
        QCOMPARE(a.json()["status"].toInt(), 500);
        QCOMPARE(send("GET", path, tokenOf(m_ana)).status, 200); // only the next one
        QCOMPARE(send("POST", "/api/collections/friends_requests/records", tokenOf(m_ana), "{}")
                     .json()["message"]
                     .toString(),
                 "Nope.");

        // Remember the port before stopping, because the restart must use the same one for the
        // client's base address to stay valid.
        const quint16 port = m_pb->port();
        m_pb->stop();
        QVERIFY(!m_pb->isRunning());
        a = send("GET", path, tokenOf(m_ana));
        QCOMPARE(a.status, 0);
        QCOMPARE(a.error, QNetworkReply::ConnectionRefusedError);
        // Users and tokens survive a stop and restart, so Ana's request succeeds again at once.
        QVERIFY(m_pb->start(port));
        QCOMPARE(send("GET", path, tokenOf(m_ana)).status, 200);
        QCOMPARE(send("GET", "/api/health").json()["message"].toString(), "API is healthy.");
        QCOMPARE(send("GET", "/api/nothing").status, 404);
    }
};

// Runs the tests under QCoreApplication, which gives the event loop that networking needs without
// requiring a display. The class is declared in a .cpp file, so its moc output has to be included
// after it.
QTEST_GUILESS_MAIN(TestFakePocketBaseServer)
#include "test_fake_pocketbase_server.moc"
