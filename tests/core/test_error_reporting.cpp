#include "features/diagnostics/error_reporting/dsn.h"
#include "features/diagnostics/error_reporting/error_reporter.h"
#include "features/diagnostics/error_reporting/rate_limits.h"
#include "features/diagnostics/error_reporting/report_event.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/redact.h"
#include "loopback_server.h"
#include "shared/errors/failure.h"
#include "support/fixtures.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace hourlune;
using hourlune::test::LoopbackServer;

namespace {
struct Item {
    QJsonObject header;
    QByteArray payload;
};
struct Envelope {
    QJsonObject header;
    QList<Item> items;
};

// Reads envelope framing strictly: a JSON header per line, then each item's payload of exactly
// `length` bytes followed by "\n" or the end, or up to the next "\n" without a length.
std::optional<Envelope> parseEnvelope(const QByteArray &data) {
    qsizetype pos = 0;
    const auto readLine = [&]() -> std::optional<QByteArray> {
        if (pos >= data.size())
            return std::nullopt;
        qsizetype end = data.indexOf('\n', pos);
        if (end < 0)
            end = data.size();
        const QByteArray line = data.mid(pos, end - pos);
        pos = end + 1;
        return line;
    };
    const auto object = [](const QByteArray &line) -> std::optional<QJsonObject> {
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !document.isObject())
            return std::nullopt;
        return document.object();
    };
    Envelope envelope;
    const auto header = readLine();
    if (!header || !object(*header))
        return std::nullopt;
    envelope.header = *object(*header);
    while (pos < data.size()) {
        const auto itemLine = readLine();
        const auto itemHeader = itemLine ? object(*itemLine) : std::nullopt;
        if (!itemHeader)
            return std::nullopt;
        Item item{*itemHeader, {}};
        if (itemHeader->contains(QLatin1String("length"))) {
            const qsizetype length = itemHeader->value(QLatin1String("length")).toInteger();
            if (pos + length > data.size())
                return std::nullopt;
            item.payload = data.mid(pos, length);
            pos += length;
            if (pos < data.size() && data[pos] != '\n')
                return std::nullopt;
            ++pos;
        } else {
            item.payload = readLine().value_or(QByteArray());
        }
        envelope.items.append(item);
    }
    return envelope;
}
} // namespace

class TestErrorReporting : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parsesDsn_data() {
        QTest::addColumn<QString>("dsn");
        QTest::addColumn<QString>("endpoint"); // empty: invalid
        QTest::addColumn<QString>("key");
        QTest::newRow("sentry.io")
            << "https://5f3e1c9a2b4d4e6f8a0b1c2d3e4f5a6b@o4507000000000000.ingest.us.sentry.io/"
               "4507000000000001"
            << "https://o4507000000000000.ingest.us.sentry.io/api/4507000000000001/envelope/"
            << "5f3e1c9a2b4d4e6f8a0b1c2d3e4f5a6b";
        QTest::newRow("self-hosted") << "https://public@sentry.example.com/1"
                                     << "https://sentry.example.com/api/1/envelope/"
                                     << "public";
        QTest::newRow("path prefix") << "https://public@sentry.example.com/sentry/42"
                                     << "https://sentry.example.com/sentry/api/42/envelope/"
                                     << "public";
        QTest::newRow("secret and port") << "http://public:secret@localhost:9000/3"
                                         << "http://localhost:9000/api/3/envelope/"
                                         << "public";
        QTest::newRow("trailing slash") << "https://public@sentry.example.com/7/"
                                        << "https://sentry.example.com/api/7/envelope/"
                                        << "public";
        QTest::newRow("empty") << ""
                               << ""
                               << "";
        QTest::newRow("other scheme") << "ftp://public@sentry.example.com/1"
                                      << ""
                                      << "";
        QTest::newRow("no key") << "https://sentry.example.com/1"
                                << ""
                                << "";
        QTest::newRow("no project") << "https://public@sentry.example.com/"
                                    << ""
                                    << "";
        QTest::newRow("project not digits") << "https://public@sentry.example.com/abc"
                                            << ""
                                            << "";
    }
    void parsesDsn() {
        QFETCH(QString, dsn);
        QFETCH(QString, endpoint);
        QFETCH(QString, key);
        const auto parsed = Dsn::parse(dsn);
        QCOMPARE(parsed.has_value(), !endpoint.isEmpty());
        if (parsed) {
            QCOMPARE(parsed->endpoint.toString(), endpoint);
            QCOMPARE(parsed->publicKey, key);
        }
    }

    void framerReadsTheFixtures_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("payloadSize");
        QTest::newRow("explicit length") << "envelope_handled_exception.envelope" << 1074;
        QTest::newRow("implicit length") << "envelope_message_implicit_length.envelope" << -1;
    }
    void framerReadsTheFixtures() {
        QFETCH(QString, file);
        QFETCH(int, payloadSize);
        const auto envelope =
            parseEnvelope(test::readFixture(QStringLiteral("error-reporting/") + file));
        QVERIFY(envelope);
        QCOMPARE(envelope->items.size(), 1);
        if (payloadSize >= 0)
            QCOMPARE(envelope->items[0].payload.size(), payloadSize);
        QVERIFY(QJsonDocument::fromJson(envelope->items[0].payload).isObject());
        // A wrong length breaks the framing.
        QByteArray broken = test::readFixture(
            QStringLiteral("error-reporting/envelope_handled_exception.envelope"));
        broken.replace("\"length\":1074", "\"length\":1070");
        QVERIFY(!parseEnvelope(broken));
    }

    void buildsAFramedEnvelopeWithoutSecrets() {
        registerSecret(QStringLiteral("TOKEN-abcdef"));
        ReportEvent event = ReportEvent::fromException(std::make_exception_ptr(Failure(
            QStringLiteral("GET https://maps/api?key=APIKEY123&q=1 failed; token TOKEN-abcdef"))));
        event.logger = QStringLiteral("places");
        const QByteArray envelope = buildEnvelope(event, QDateTime::currentDateTimeUtc());
        QVERIFY(!envelope.contains("APIKEY123"));
        QVERIFY(!envelope.contains("TOKEN-abcdef"));
        QVERIFY(envelope.endsWith('\n'));

        const auto parsed = parseEnvelope(envelope);
        QVERIFY(parsed);
        QCOMPARE(parsed->items.size(), 1);
        QCOMPARE(parsed->items[0].header.value(QLatin1String("type")).toString(),
                 QStringLiteral("event"));
        const QJsonObject payload = QJsonDocument::fromJson(parsed->items[0].payload).object();
        QCOMPARE(payload.value(QLatin1String("event_id")).toString(),
                 parsed->header.value(QLatin1String("event_id")).toString());
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(payload.value(QLatin1String("event_id")).toString())
                    .hasMatch());
        QCOMPARE(payload.value(QLatin1String("platform")).toString(), QStringLiteral("native"));
        QVERIFY(!payload.contains(QLatin1String("user")));
        QVERIFY(!payload.contains(QLatin1String("server_name")));
        const QJsonObject exception =
            payload[QLatin1String("exception")][QLatin1String("values")][0].toObject();
        QCOMPARE(exception.value(QLatin1String("type")).toString(),
                 QStringLiteral("hourlune::Failure"));
        QVERIFY(exception[QLatin1String("mechanism")][QLatin1String("handled")].toBool());
        QVERIFY(exception.value(QLatin1String("value"))
                    .toString()
                    .contains(QLatin1String("key=*****")));
        forgetSecret(QStringLiteral("TOKEN-abcdef"));
    }

    // What the client does with each answer of the service.
    void handlesAnswers_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("200") << "response_200_ok.http" << 200 << false;
        QTest::newRow("400") << "response_400_invalid_envelope.http" << 400 << false;
        QTest::newRow("429") << "response_429_rate_limited.http" << 429 << true;
    }
    void handlesAnswers() {
        QFETCH(QString, fixture);
        QFETCH(int, status);
        QFETCH(bool, blocked);
        LoopbackServer server;
        server.answer = LoopbackServer::Answer::fromRaw(
            test::readFixture(QStringLiteral("error-reporting/") + fixture));
        QDateTime now = QDateTime::currentDateTimeUtc();
        ErrorReporter reporter;
        reporter.setClock([&] { return now; });
        QVERIFY(reporter.init(QStringLiteral("http://public@127.0.0.1:%1/42").arg(server.port())));
        QSignalSpy answered(&reporter, &ErrorReporter::answered);
        QSignalSpy dropped(&reporter, &ErrorReporter::dropped);

        reporter.capture(std::make_exception_ptr(Failure(QStringLiteral("first"))));
        QVERIFY(answered.wait(5000));
        QCOMPARE(answered[0][1].toInt(), status);
        QCOMPARE(server.requests.size(), 1);
        const auto &request = server.requests[0];
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.url.path(), QStringLiteral("/api/42/envelope/"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/x-sentry-envelope"));
        const QByteArray auth = request.header("X-Sentry-Auth");
        QVERIFY(auth.startsWith("Sentry sentry_version=7, sentry_client=hourlune.reporter/"));
        QVERIFY(auth.endsWith(", sentry_key=public"));
        QVERIFY(parseEnvelope(request.body));

        // No retry of a failed answer; a rate limit holds the next event back for 60 s.
        reporter.capture(std::make_exception_ptr(Failure(QStringLiteral("second"))));
        if (blocked) {
            QCOMPARE(dropped.size(), 1);
            now = now.addSecs(61);
            reporter.capture(std::make_exception_ptr(Failure(QStringLiteral("third"))));
        }
        QVERIFY(answered.wait(5000));
        QCOMPARE(server.requests.size(), 2);
    }

    void rateLimits_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("limits");
        QTest::addColumn<QByteArray>("retryAfter");
        QTest::addColumn<int>("afterSeconds");
        QTest::addColumn<bool>("errorBlocked");
        QTest::newRow("fixture header, inside")
            << 429
            << QByteArray("60:error;default:organization:quota_exceeded, 3600:transaction:key")
            << QByteArray("60") << 59 << true;
        QTest::newRow("fixture header, after")
            << 429
            << QByteArray("60:error;default:organization:quota_exceeded, 3600:transaction:key")
            << QByteArray("60") << 61 << false;
        QTest::newRow("transactions only")
            << 200 << QByteArray("3600:transaction:key") << QByteArray() << 10 << false;
        QTest::newRow("all categories")
            << 200 << QByteArray("30::organization") << QByteArray() << 10 << true;
        QTest::newRow("header wins over Retry-After")
            << 429 << QByteArray("5:error:key") << QByteArray("600") << 10 << false;
        QTest::newRow("Retry-After alone")
            << 429 << QByteArray() << QByteArray("120") << 100 << true;
        QTest::newRow("429 without headers") << 429 << QByteArray() << QByteArray() << 59 << true;
        QTest::newRow("429 without headers, later")
            << 429 << QByteArray() << QByteArray() << 61 << false;
        QTest::newRow("200 plain") << 200 << QByteArray() << QByteArray() << 0 << false;
        QTest::newRow("decimal seconds")
            << 200 << QByteArray("2.5:default;error:project") << QByteArray() << 2 << true;
        // Numbers no integer holds wait the longest time (a day), not a wrapped-around one.
        QTest::newRow("huge seconds")
            << 200 << QByteArray("1e300:error") << QByteArray() << 3600 << true;
        QTest::newRow("huge seconds, a day later")
            << 200 << QByteArray("1e300:error") << QByteArray() << 86401 << false;
        QTest::newRow("infinite seconds")
            << 200 << QByteArray("inf:error") << QByteArray() << 3600 << true;
        QTest::newRow("not a number")
            << 200 << QByteArray("nan:error") << QByteArray() << 1 << false;
        QTest::newRow("negative infinity")
            << 200 << QByteArray("-inf:error") << QByteArray() << 1 << false;
        QTest::newRow("huge Retry-After")
            << 429 << QByteArray() << QByteArray("1e300") << 3600 << true;
        QTest::newRow("Retry-After not a number")
            << 429 << QByteArray() << QByteArray("nan") << 59 << true;
        QTest::newRow("Retry-After not a number, later")
            << 429 << QByteArray() << QByteArray("nan") << 61 << false;
    }
    void rateLimits() {
        QFETCH(int, status);
        QFETCH(QByteArray, limits);
        QFETCH(QByteArray, retryAfter);
        QFETCH(int, afterSeconds);
        QFETCH(bool, errorBlocked);
        const QDateTime now = QDateTime::currentDateTimeUtc();
        RateLimits rateLimits;
        rateLimits.update(status, limits, retryAfter, now);
        QCOMPARE(rateLimits.isBlocked(QStringLiteral("error"), now.addSecs(afterSeconds)),
                 errorBlocked);
    }

    void disabledWithoutDsn() {
        ErrorReporter reporter;
        QVERIFY(!reporter.init(QString()));
        QSignalSpy answered(&reporter, &ErrorReporter::answered);
        reporter.capture(std::make_exception_ptr(Failure(QStringLiteral("x"))));
        QCOMPARE(reporter.inFlight(), 0);
        QCOMPARE(answered.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestErrorReporting)
#include "test_error_reporting.moc"
