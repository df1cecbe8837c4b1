/*
 * Runs GoogleLocationsRepository against a fake server and checks both sides of the exchange: the
 * path and query the client sends, and the places, or the Failure, it makes of the answer. A test
 * first tells the shared m_google what to serve, then makes a repository that points at the fake's
 * host, and blocks on the call with test::await; only after that do the recorded requests hold the
 * one to check. The fake, its list of requests and the clock value live as long as the test
 * object, so a test sets what it depends on itself and looks at the last request.
 */
#include "fake_google.h"
#include "features/diagnostics/log.h"
#include "features/places/data/repository/google_location_repository.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QRegularExpression>
#include <QTcpServer>
#include <QtTest>

using namespace hourlune;

namespace {
// The expected queries below spell this key out, so the two must change together.
const QString kKey = QStringLiteral("TEST-KEY");
}

class TestGoogleLocations : public QObject {
    Q_OBJECT

    test::FakeGoogle m_google;
    // The time the client's clock gives, in milliseconds. getAddsTheZone overwrites it and does
    // not put it back, so a test that depends on the time has to set its own.
    qint64 m_nowMs = 1719835200123;

    // The clock lambda holds this and reads m_nowMs when it is called, so a time set after the
    // client is made still counts. The repository must not outlive the test object.
    GoogleLocationsRepository client(const QLocale &locale = QLocale(QStringLiteral("en"))) {
        return GoogleLocationsRepository(kKey, locale, m_google.host(), [this] { return m_nowMs; });
    }

    // Keeps order and duplicates, so comparing the result also checks the order of the hits.
    static QStringList names(const QList<SearchLocationEntity> &list) {
        QStringList result;
        for (const auto &entity : list)
            result.append(entity.address.name);
        return result;
    }

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the other tests, which would have no server to
    // talk to.
    void initTestCase() { QVERIFY(m_google.port != 0); }

    void search_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("firstDescription");
        // Two hits with the same name are both kept.
        QTest::newRow("four hits") << "geocode_forward_lon.json"
                                   << QStringList{"London", "London", "Long Beach", "Londrina"}
                                   << "London, Greater London, England, GB";
        QTest::newRow("no hits") << "geocode_forward_zero_results.json" << QStringList{} << "";
        // The only component becomes the name, which leaves nothing for the description.
        QTest::newRow("one component")
            << "geocode_forward_single_component.json" << QStringList{"Nepal"} << "";
    }
    void search() {
        QFETCH(QString, fixture);
        QFETCH(QStringList, names);
        QFETCH(QString, firstDescription);
        m_google.serve(fixture);
        auto repo = client();
        const auto found = test::await(repo.search(QStringLiteral("Lon")));
        // The local list made by QFETCH hides the method of the same name, hence this->.
        QCOMPARE(this->names(found), names);
        // The whole query is compared as text, so the order of the parameters counts too.
        QCOMPARE(m_google.lastQuery(), QStringLiteral("address=Lon&key=TEST-KEY&language=en"));
        QCOMPARE(m_google.requests.last().path(), QStringLiteral("/maps/api/geocode/json"));
        if (!found.isEmpty()) {
            QCOMPARE(found[0].address.description, firstDescription);
            // The country stays empty even where the description ends with a country code, as in
            // "London, Greater London, England, GB".
            QCOMPARE(found[0].address.country, QString());
        }
    }

    void mapsCoordinatesAndFreshIds() {
        m_google.serve("geocode_forward_lon.json");
        auto repo = client(QLocale(QStringLiteral("ru_RU")));
        const auto first = test::await(repo.search(QStringLiteral("Lon")));
        const auto second = test::await(repo.search(QStringLiteral("Lon")));
        // Just the language part of ru_RU is sent, not the territory.
        QVERIFY(m_google.lastQuery().endsWith(QStringLiteral("&language=ru")));
        QCOMPARE(first[0].location, (LocationPoint{51.5072178, -0.1275862}));
        QCOMPARE(first[3].address.description, QStringLiteral("Londrina, PR, BR"));
        // An id is a fixed part, three underscores and a tail of 21 characters. The tail differs
        // between two searches with the same answer, so one place found twice gets two ids.
        const QRegularExpression form(
            QStringLiteral("^ChIJdd4hrwug2EcRmSrV3Vo6llI___[A-Za-z0-9_-]{21}$"));
        QVERIFY2(form.match(first[0].id).hasMatch(), qPrintable(first[0].id));
        QVERIFY(form.match(second[0].id).hasMatch());
        QVERIFY(first[0].id != second[0].id);
    }

    void queryValuesAreEncoded_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address");
        QTest::newRow("plus and semicolon") << "A+B;C"
                                            << "A%2BB%3BC";
        // A bare "&" would end the address and begin another parameter. The space has to be "%20",
        // not "+".
        QTest::newRow("space and ampersand") << "Rock & Roll"
                                             << "Rock%20%26%20Roll";
        // Each of the six letters is two bytes in UTF-8, so twelve escapes are expected.
        QTest::newRow("non-ASCII") << "Москва"
                                   << "%D0%9C%D0%BE%D1%81%D0%BA%D0%B2%D0%B0";
    }
    void queryValuesAreEncoded() {
        QFETCH(QString, text);
        QFETCH(QString, address);
        m_google.serve("geocode_forward_zero_results.json");
        auto repo = client();
        test::await(repo.search(text));
        // One arg() call is fine here, but a second one would take an escape such as "%20" in the
        // inserted address for a place marker.
        QCOMPARE(m_google.lastQuery(),
                 QStringLiteral("address=%1&key=TEST-KEY&language=en").arg(address));
    }

    void searchByLocationKeepsCitiesAndRegions_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("latlng");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("central London")
            << "geocode_reverse_central_london.json" << 51.5033635 << -0.1276248
            << "51.5033635,-0.1276248" << QStringList{"London", "England"};
        // An answer with nothing smaller than a country gives an empty list, not a failure.
        QTest::newRow("ice sheet") << "geocode_reverse_remote_country_only.json" << 72.5796
                                   << -38.4592 << "72.5796,-38.4592" << QStringList{};
        // Whole degrees keep one decimal: 31 is sent as "31.0".
        QTest::newRow("open ocean, whole numbers")
            << "geocode_reverse_open_ocean_zero_results.json" << 31.0 << -42.0 << "31.0,-42.0"
            << QStringList{};
        // Default number formatting would turn 0.00001 into "1e-05"; the query must hold plain
        // decimals with no digit lost.
        QTest::newRow("tiny values stay decimal")
            << "geocode_reverse_open_ocean_zero_results.json" << 0.00001 << -0.0000081
            << "0.00001,-0.0000081" << QStringList{};
    }
    void searchByLocationKeepsCitiesAndRegions() {
        QFETCH(QString, fixture);
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, latlng);
        QFETCH(QStringList, names);
        m_google.serve(fixture);
        auto repo = client();
        const auto found = test::await(repo.searchByLocation(latitude, longitude));
        QCOMPARE(this->names(found), names);
        QCOMPARE(m_google.lastQuery(),
                 QStringLiteral("latlng=%1&key=TEST-KEY&language=en").arg(latlng));
    }

    void getAddsTheZone_data() {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<QString>("timestamp");
        QTest::addColumn<QString>("zone");
        // Milliseconds become seconds with a fraction: 1719835200123 is sent as 1719835200.123,
        // and a whole second, as in the next row, ends in ".0".
        QTest::newRow("London") << "timezone_london_summer.json" << qint64(1719835200123)
                                << "1719835200.123"
                                << "Europe/London";
        // The zone id is kept as the server spells it, not changed to the newer Asia/Kathmandu.
        QTest::newRow("old spelling, whole second")
            << "timezone_kathmandu.json" << qint64(1719835200000) << "1719835200.0"
            << "Asia/Katmandu";
    }
    void getAddsTheZone() {
        QFETCH(QString, fixture);
        QFETCH(qint64, nowMs);
        QFETCH(QString, timestamp);
        QFETCH(QString, zone);
        m_nowMs = nowMs;
        m_google.serve(fixture);
        const SearchLocationEntity candidate{
            QStringLiteral("ChIJ___abc"),
            LocationAddress{QStringLiteral("London"), QStringLiteral("England, GB"), {}},
            LocationPoint{51.5072178, -0.1275862}};
        auto repo = client();
        const Place place = test::await(repo.get(candidate));
        QCOMPARE(m_google.requests.last().path(), QStringLiteral("/maps/api/timezone/json"));
        QCOMPARE(m_google.lastQuery(),
                 QStringLiteral("key=TEST-KEY&location=51.5072178,-0.1275862&timestamp=%1")
                     .arg(timestamp));
        // All but the zone comes from the candidate unchanged, including the id with its tail.
        QCOMPARE(place.id, candidate.id);
        QCOMPARE(place.name, std::optional<QString>(candidate.address.name));
        QCOMPARE(place.address, std::optional<LocationAddress>(candidate.address));
        QCOMPARE(place.location, std::optional<LocationPoint>(candidate.location));
        QCOMPARE(place.timezone.location(), zone);
        QVERIFY(place.isPlace());
    }

    void badAnswersFail_data() {
        QTest::addColumn<int>("operation"); // 0 search, 1 reverse, 2 zone
        QTest::addColumn<QString>("fixture");
        // Served as the body when the fixture name is empty; otherwise ignored.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("status");
        // A part of the failure's message, not the whole of it.
        QTest::addColumn<QString>("message");
        QTest::newRow("denied key") << 0 << "geocode_request_denied_invalid_key.json"
                                    << QByteArray() << 200 << "REQUEST_DENIED";
        // The refusal stands in the body while HTTP says 200, so the client cannot go by the HTTP
        // status alone.
        QTest::newRow("over quota")
            << 0 << "geocode_over_query_limit.json" << QByteArray() << 200 << "OVER_QUERY_LIMIT";
        QTest::newRow("invalid request, 400") << 0 << "geocode_invalid_request_missing_query.json"
                                              << QByteArray() << 400 << "HTTP 400 INVALID_REQUEST";
        QTest::newRow("server error") << 1 << "" << QByteArray("oops") << 500 << "HTTP 500";
        QTest::newRow("not JSON") << 0 << "" << QByteArray("<html>") << 200 << "not a JSON";
        QTest::newRow("no results member")
            << 0 << "" << QByteArray(R"({"status":"OK"})") << 200 << "\"results\"";
        QTest::newRow("result without geometry")
            << 0 << ""
            << QByteArray(R"({"status":"OK","results":[{"place_id":"x","address_components":)"
                          R"([{"long_name":"A","short_name":"A","types":["locality"]}]}]})")
            << 200 << "geometry";
        // This body has no "status" member either, yet the failure has to name the coordinate.
        QTest::newRow("coordinate as text")
            << 1 << ""
            << QByteArray(R"({"results":[{"place_id":"x","address_components":)"
                          R"([{"long_name":"A","short_name":"A","types":["locality"]}],)"
                          R"("geometry":{"location":{"lat":"1.0","lng":2.0}}}]})")
            << 200 << "\"lat\"";
        QTest::newRow("zone denied")
            << 2 << "timezone_request_denied.json" << QByteArray() << 200 << "REQUEST_DENIED";
        // A place needs a zone, so an answer without one fails here, whereas a search without hits
        // gives an empty list.
        QTest::newRow("zone over water")
            << 2 << "timezone_zero_results_open_ocean.json" << QByteArray() << 200 << "timeZoneId";
        QTest::newRow("zone invalid, 400")
            << 2 << "timezone_invalid_request.json" << QByteArray() << 400 << "HTTP 400";
    }
    void badAnswersFail() {
        QFETCH(int, operation);
        QFETCH(QString, fixture);
        QFETCH(QByteArray, bytes);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (fixture.isEmpty())
            m_google.serveBytes(bytes, status);
        else
            m_google.serve(fixture, status);
        auto repo = client();
        try {
            if (operation == 0)
                test::await(repo.search(QStringLiteral("London")));
            else if (operation == 1)
                test::await(repo.searchByLocation(51.5, -0.12));
            else
                test::await(repo.get(SearchLocationEntity{"x", {}, {1, 2}}));
            // Reached only if nothing was thrown; without it an accepted bad answer would pass the
            // test.
            QFAIL("the operation succeeded");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(message), qPrintable(failure.message()));
            QVERIFY(!failure.message().contains(kKey));
        }
    }

    // What the client itself writes to the log (request, response and error lines) shows the
    // key masked, whole, also when it holds a space or "%".
    void ownLogEntriesMaskTheKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("status");
        QTest::newRow("plain key, answer") << kKey << 200;
        QTest::newRow("plain key, server error") << kKey << 500;
        // A space and "%" look different once encoded in a URL, so masking just the raw or just
        // the encoded form would leave parts of this key readable.
        QTest::newRow("space and percent, answer") << "HEADPART TAIL%PART" << 200;
        QTest::newRow("space and percent, server error") << "HEADPART TAIL%PART" << 500;
    }
    void ownLogEntriesMaskTheKey() {
        QFETCH(QString, key);
        QFETCH(int, status);
        m_google.serve(QStringLiteral("geocode_forward_lon.json"), status);
        // The log is shared by the whole process; entries of earlier tests would otherwise be
        // searched too.
        Log::instance().clear();
        GoogleLocationsRepository repo(key, QLocale(QStringLiteral("en")), m_google.host());
        try {
            test::await(repo.search(QStringLiteral("London")));
        } catch (const Failure &) {
            // A Failure is accepted only in the rows that serve status 500.
            QCOMPARE(status, 500);
        }
        QString logged;
        for (const LogEntry &entry : Log::instance().entries())
            logged += entry.message + entry.details + entry.errorText + QLatin1Char('\n');
        // Shows that the request was logged at all; an empty log would pass the checks below.
        QVERIFY2(logged.contains(QLatin1String("key=*****")), qPrintable(logged));
        // The key is searched for in pieces, here "HEADPART", "TAIL" and "PART", so a key masked
        // only up to its space is caught. The search is case-sensitive, so the piece "KEY" of the
        // plain key does not match the "key=" of the query.
        for (const QString &part : key.split(QRegularExpression(QStringLiteral("[ %-]"))))
            QVERIFY2(!logged.contains(part), qPrintable(logged));
    }

    void connectionRefused() {
        QTcpServer closed;
        // Port 0 lets the system pick a free port. Once the server is closed nothing listens
        // there, so a connection is refused at once instead of timing out.
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        // Must be read before close(), after which serverPort() returns 0.
        const quint16 port = closed.serverPort();
        closed.close();
        GoogleLocationsRepository repo(kKey, QLocale(QStringLiteral("en")),
                                       QStringLiteral("http://127.0.0.1:%1").arg(port));
        try {
            test::await(repo.search(QStringLiteral("London")));
            QFAIL("the search succeeded");
        } catch (const Failure &failure) {
            QVERIFY2(failure.message().contains(QStringLiteral("ConnectionRefused")),
                     qPrintable(failure.message()));
            QVERIFY(!failure.message().contains(kKey));
        }
    }
};

// Gives the tests a QCoreApplication, whose event loop the network calls need, without a display.
// The .moc file is included below because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestGoogleLocations)
#include "test_google_locations.moc"
