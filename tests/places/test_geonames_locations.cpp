#include "features/config/env.h"
#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/google_location_repository.h"
#include "features/places/data/repository/location_repository.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QtTest>

using namespace hourlune;

class TestGeonamesLocations : public QObject {
    Q_OBJECT

    GeonamesLocationsRepository m_repo;

private Q_SLOTS:
    void initTestCase() { test::await(GeonamesLocationsRepository::warmUp()); }

    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstDescription");
        QTest::newRow("prefix") << "Lon"
                                << "London"
                                << "England, United Kingdom";
        QTest::newRow("case and accents ignored") << "sao pa"
                                                  << "São Paulo"
                                                  << "";
        QTest::newRow("a later word") << "kong"
                                      << "Hong Kong"
                                      << "";
        QTest::newRow("nothing") << "qwxzvbnm"
                                 << ""
                                 << "";
        QTest::newRow("blank") << "   "
                               << ""
                               << "";
    }
    void search() {
        QFETCH(QString, text);
        QFETCH(QString, firstName);
        QFETCH(QString, firstDescription);
        const auto found = test::await(m_repo.search(text));
        if (firstName.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QVERIFY(!found.isEmpty());
        QVERIFY(found.size() <= GeonamesLocationsRepository::kSearchLimit);
        QCOMPARE(found[0].address.name, firstName);
        if (!firstDescription.isEmpty())
            QCOMPARE(found[0].address.description, firstDescription);
        QCOMPARE(found[0].address.country, QString());
        QVERIFY2(QRegularExpression(QStringLiteral("^geonames-\\d+___[A-Za-z0-9_-]{21}$"))
                     .match(found[0].id)
                     .hasMatch(),
                 qPrintable(found[0].id));
    }

    void searchByLocation_data() {
        QTest::addColumn<double>("latitude");
        QTest::addColumn<double>("longitude");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zone");
        QTest::newRow("central London") << 51.5033635 << -0.1276248 << "London"
                                        << "Europe/London";
        QTest::newRow("Kathmandu") << 27.7172453 << 85.3239605 << "Kathmandu"
                                   << "Asia/Kathmandu";
        QTest::newRow("open ocean") << 31.4173 << -42.2835 << ""
                                    << "";
        QTest::newRow("ice sheet") << 72.5796 << -38.4592 << ""
                                   << "";
    }
    void searchByLocation() {
        QFETCH(double, latitude);
        QFETCH(double, longitude);
        QFETCH(QString, name);
        QFETCH(QString, zone);
        const auto found = test::await(m_repo.searchByLocation(latitude, longitude));
        if (name.isEmpty()) {
            QVERIFY(found.isEmpty());
            return;
        }
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].address.name, name);
        const Place place = test::await(m_repo.get(found[0]));
        QCOMPARE(place.timezone.location(), zone);
        QCOMPARE(place.id, found[0].id);
        QCOMPARE(place.name, std::optional<QString>(name));
        QCOMPARE(place.location, std::optional<LocationPoint>(found[0].location));
    }

    void getTakesAForeignCandidatesZoneFromTheNearestCity() {
        const SearchLocationEntity fromGoogle{QStringLiteral("ChIJ___abc"),
                                              {QStringLiteral("Kathmandu"), {}, {}},
                                              {27.7172453, 85.3239605}};
        QCOMPARE(test::await(m_repo.get(fromGoogle)).timezone.location(),
                 QStringLiteral("Asia/Kathmandu"));
        const SearchLocationEntity nowhere{QStringLiteral("x"), {}, {31.4173, -42.2835}};
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(m_repo.get(nowhere)));
    }

    void clientFollowsTheKey_data() {
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("google");
        QTest::newRow("no key") << false << "" << false;
        QTest::newRow("empty key") << true << "  " << false;
        QTest::newRow("key") << true << "abc" << true;
    }
    void clientFollowsTheKey() {
        QFETCH(bool, hasKey);
        QFETCH(QString, key);
        QFETCH(bool, google);
        QHash<QString, QString> values{{QStringLiteral("UPDATER_STATIC_URL"), QStringLiteral("x")}};
        if (hasKey)
            values.insert(QStringLiteral("GOOGLE_MAP_API_KEY"), key);
        Env::instance().setValues(values);
        const auto client = makeLocationsRepository(QLocale(QStringLiteral("ru")));
        QCOMPARE(dynamic_cast<GoogleLocationsRepository *>(client.get()) != nullptr, google);
        QCOMPARE(dynamic_cast<GeonamesLocationsRepository *>(client.get()) != nullptr, !google);
        Env::instance().reset();
    }

    // The spatial index finds what a scan of every city finds.
    void nearestAgreesWithAScan() {
        const GeonamesIndex &index = GeonamesIndex::instance();
        QVERIFY(index.cities().size() > 20000);
        QRandomGenerator random(42);
        for (int i = 0; i < 300; ++i) {
            const double lat = random.bounded(180.0) - 90.0;
            const double lon = random.bounded(360.0) - 180.0;
            int best = -1;
            double bestKm = 1e9;
            for (int c = 0; c < int(index.cities().size()); ++c) {
                const auto &city = index.cities()[c];
                const double km =
                    GeonamesIndex::distanceKm(lat, lon, city.latitude, city.longitude);
                if (km < bestKm) {
                    bestKm = km;
                    best = c;
                }
            }
            const auto found = index.nearest(lat, lon, 1e6);
            QVERIFY(found.has_value());
            QCOMPARE(GeonamesIndex::distanceKm(lat, lon, index.cities()[*found].latitude,
                                               index.cities()[*found].longitude),
                     bestKm);
            const auto limited = index.nearest(lat, lon, 200);
            QCOMPARE(limited.has_value(), bestKm < 200);
            Q_UNUSED(best);
        }
    }
};

QTEST_GUILESS_MAIN(TestGeonamesLocations)
#include "test_geonames_locations.moc"
