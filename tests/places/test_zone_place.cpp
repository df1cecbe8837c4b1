/*
 * Checks how a time zone id becomes a place that can be shown. There are two ways: one works from
 * the text of the id alone and always gives a name, the other looks the city up in the GeoNames
 * data and may find none. Each data row runs both, then repeats the lookup after the language's
 * index has been made and expects the same city. The lookup is a coroutine, so the test waits for
 * its result before checking it.
 */
#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/zone_place.h"
#include "support/await.h"

#include <QtTest>

using namespace hourlune;

// The city a system time zone is named after, as the header shows it when the device's place
// is unknown.
class TestZonePlace : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fallback is filled in every row, even where a city is found, because it is checked on
    // its own. The rows show its rule for ordinary ids: take the part after the last slash and
    // turn underscores into spaces.
    void cityOfZone_data() {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");        // empty: no city, the zone's own name shows
        QTest::addColumn<QString>("description"); // checked when not empty
        QTest::addColumn<QString>("fallback");    // zoneDisplayName

        QTest::newRow("Berlin") << "Europe/Berlin"
                                << "en"
                                << "Berlin"
                                << "Berlin, Germany"
                                << "Berlin";
        // The fallback stays "Berlin" here: zoneDisplayName is given no language, so only the
        // looked-up city is translated.
        QTest::newRow("Berlin, Russian") << "Europe/Berlin"
                                         << "ru"
                                         << "Берлин"
                                         << "Берлин, Германия"
                                         << "Berlin";
        QTest::newRow("two words") << "America/Los_Angeles"
                                   << "en"
                                   << "Los Angeles"
                                   << "California, United States of America"
                                   << "Los Angeles";
        QTest::newRow("Tokyo") << "Asia/Tokyo"
                               << "en"
                               << "Tokyo"
                               << "Tokyo, Japan"
                               << "Tokyo";
        // Only the last of the three parts names the city; "Argentina" is left out.
        QTest::newRow("three parts") << "America/Argentina/Buenos_Aires"
                                     << "en"
                                     << "Buenos Aires"
                                     << ""
                                     << "Buenos Aires";
        // The city's own name may be longer than the zone's, so the lookup cannot rely on the two
        // being equal.
        QTest::newRow("name longer than the zone's") << "Asia/Ho_Chi_Minh"
                                                     << "en"
                                                     << "Ho Chi Minh City"
                                                     << ""
                                                     << "Ho Chi Minh";
        QTest::newRow("UTC") << "Etc/UTC"
                             << "en"
                             << ""
                             << ""
                             << "UTC";
        QTest::newRow("bare UTC") << "UTC"
                                  << "ru"
                                  << ""
                                  << ""
                                  << "UTC";
        // Etc zones carry the POSIX sign, where minus means ahead of UTC. The sign is therefore
        // turned round: "Etc/GMT-5" shows as "UTC+5", and "Etc/GMT+10" as "UTC-10".
        QTest::newRow("fixed offset, POSIX sign") << "Etc/GMT-5"
                                                  << "en"
                                                  << ""
                                                  << ""
                                                  << "UTC+5";
        QTest::newRow("fixed offset behind") << "Etc/GMT+10"
                                             << "en"
                                             << ""
                                             << ""
                                             << "UTC-10";
        // With no slash and no underscore, the id is shown as it stands.
        QTest::newRow("rule zone") << "EST5EDT"
                                   << "en"
                                   << ""
                                   << ""
                                   << "EST5EDT";
        // An unknown id still gives a readable name, since the fallback looks only at the text,
        // but the lookup must return nothing.
        QTest::newRow("not a zone") << "Nowhere/Atlantis_Deep"
                                    << "en"
                                    << ""
                                    << ""
                                    << "Atlantis Deep";
        // An empty id is valid input: it shows as "UTC" and has no city.
        QTest::newRow("empty") << ""
                               << "en"
                               << ""
                               << ""
                               << "UTC";
    }
    void cityOfZone() {
        QFETCH(QString, zone);
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, fallback);

        QCOMPARE(zoneDisplayName(zone), fallback);
        // The bare place keeps the id exactly as given, even an empty or unknown one, and only its
        // name is made readable.
        const Place bare = zoneOnlyPlace(zone);
        QCOMPARE(bare.name, std::optional<QString>(fallback));
        QCOMPARE(bare.timezone.location(), zone);
        // Code that gets such a place must expect neither an address nor coordinates.
        QVERIFY(!bare.address && !bare.location);

        GeonamesLocationsRepository repo(language);
        const std::optional<Place> place = test::await(repo.placeOfZone(zone));
        // Rows without a city end here, as everything below reads the found place.
        if (name.isEmpty()) {
            // The message may be built even when the check passes, so it must not read an empty
            // optional.
            QVERIFY2(!place, qPrintable(place ? place->toString() : QString()));
            return;
        }
        QVERIFY(place);
        QCOMPARE(place->name, std::optional<QString>(name));
        QVERIFY(place->address);
        QCOMPARE(place->address->name, name);
        if (!description.isEmpty())
            QCOMPARE(place->address->description, description);
        // The system's zone id is kept, whatever the database spells it.
        QCOMPARE(place->timezone.location(), zone);
        // Also guards the latitude comparison at the end, which reads the location.
        QVERIFY(place->location);

        // Found without the language's index (from the one line of the cities), and with it once
        // a search has made it: the same city, named the same.
        QVERIFY(GeonamesIndex::forLanguage(repo.language()));
        const std::optional<Place> again = test::await(repo.placeOfZone(zone));
        QVERIFY(again && again->address);
        QCOMPARE(again->address->name, place->address->name);
        QCOMPARE(again->address->description, place->address->description);
        // Only the part of the id before the first "___" is compared: "a___b" and "a___c" would
        // count as the same city.
        QCOMPARE(again->id.section(QStringLiteral("___"), 0, 0),
                 place->id.section(QStringLiteral("___"), 0, 0));
        QCOMPARE(again->location->latitude, place->location->latitude);
    }

    // Found once per zone; a second answer comes from memory and is the same.
    void sameAnswerTwice() {
        const auto first = offlineCityOfZone(QStringLiteral("Asia/Tokyo"));
        const auto second = offlineCityOfZone(QStringLiteral("Asia/Tokyo"));
        // Both answers are checked first, because the comparisons below read them directly.
        QVERIFY(first && second);
        QCOMPARE(first->name, second->name);
        QCOMPARE(first->latitude, second->latitude);
    }
};

// A core application without a GUI is enough, so no display is needed.
QTEST_GUILESS_MAIN(TestZonePlace)
#include "test_zone_place.moc"
