/*
 * Checks the offline city search against the database the application ships: searching by text and
 * by position, resolving a hit to its time zone, and choosing between this client and the Google
 * one. The repository tests go through search() or searchByLocation() and pass the hit on to
 * get(), as the application does. The index tests go below that, to ranking, folding, native
 * languages, damaged catalogues and the nearest city. Tests with a UI language of their own build
 * their own repository; the others share one that is warmed up first.
 */
#include "features/config/env.h"
#include "features/places/data/repository/geonames_catalog.h"
#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/google_location_repository.h"
#include "features/places/data/repository/location_repository.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace hourlune;

class TestGeonamesLocations : public QObject {
    Q_OBJECT

    GeonamesLocationsRepository m_repo;

private Q_SLOTS:
    // Qt Test runs this once before the other tests, so the shared repository is ready when the
    // first row searches.
    void initTestCase() { test::await(m_repo.warmUp()); }

    // An empty name means that nothing at all may be found, and an empty description means that it
    // is not compared.
    void search_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("firstName");
        QTest::addColumn<QString>("firstDescription");
        QTest::newRow("prefix") << "Lon"
                                << "London"
                                << "England, United Kingdom";
        // The last word may be unfinished: "pa" is enough for "Paulo".
        QTest::newRow("case and accents ignored") << "sao pa"
                                                  << "São Paulo"
                                                  << "";
        // A match may start at any word of the name, not only at the first.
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
        // The country field stays empty because the country is already part of the description, as
        // in "England, United Kingdom".
        QCOMPARE(found[0].address.country, QString());
        // The id is the city's number, three underscores and a part of 21 characters. The anchors
        // at both ends reject anything before or after it.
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
        // With no city near enough the answer is an empty list, not the closest city however far
        // away.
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
        // A position gives exactly one candidate, unlike a text search.
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].address.name, name);
        // The hit itself carries no zone, so it takes the second step to learn it. The place must
        // keep the id, name and point of the hit it came from.
        const Place place = test::await(m_repo.get(found[0]));
        QCOMPARE(place.timezone.location(), zone);
        QCOMPARE(place.id, found[0].id);
        QCOMPARE(place.name, std::optional<QString>(name));
        QCOMPARE(place.location, std::optional<LocationPoint>(found[0].location));
    }

    void getTakesAForeignCandidatesZoneFromTheNearestCity() {
        // The id has no "geonames-" prefix, so the city cannot be looked up by number and only the
        // coordinates lead to the zone.
        const SearchLocationEntity fromGoogle{QStringLiteral("ChIJ___abc"),
                                              {QStringLiteral("Kathmandu"), {}, {}},
                                              {27.7172453, 85.3239605}};
        QCOMPARE(test::await(m_repo.get(fromGoogle)).timezone.location(),
                 QStringLiteral("Asia/Kathmandu"));
        // A point in the open ocean has no city to lend its zone, and that is an error rather than
        // a default zone.
        const SearchLocationEntity nowhere{QStringLiteral("x"), {}, {31.4173, -42.2835}};
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(m_repo.get(nowhere)));
    }

    void clientFollowsTheKey_data() {
        QTest::addColumn<bool>("hasKey");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("google");
        QTest::newRow("no key") << false << "" << false;
        // A key made of blanks counts as no key.
        QTest::newRow("empty key") << true << "  " << false;
        QTest::newRow("key") << true << "abc" << true;
    }
    void clientFollowsTheKey() {
        QFETCH(bool, hasKey);
        QFETCH(QString, key);
        QFETCH(bool, google);
        // One unrelated setting is present in every row, so "no key" means a filled environment
        // that lacks just this entry.
        QHash<QString, QString> values{{QStringLiteral("UPDATER_STATIC_URL"), QStringLiteral("x")}};
        if (hasKey)
            values.insert(QStringLiteral("GOOGLE_MAP_API_KEY"), key);
        Env::instance().setValues(values);
        const auto client = makeLocationsRepository(QLocale(QStringLiteral("ru")));
        // Both casts are checked, so the client must be one of the two kinds and not the other.
        QCOMPARE(dynamic_cast<GoogleLocationsRepository *>(client.get()) != nullptr, google);
        QCOMPARE(dynamic_cast<GeonamesLocationsRepository *>(client.get()) != nullptr, !google);
        // The environment is shared by the whole process, so the key must not stay behind for
        // later tests.
        Env::instance().reset();
    }

    // What people type: English, their own language's and the native names, with or without
    // marks, punctuation and the usual short words; answers come in the UI language.
    void peoplesQueries_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("zone");
        const auto row = [](const char *tag, const char *language, const QString &text,
                            const QString &name, const char *zone) {
            QTest::newRow(tag) << QString::fromLatin1(language) << text << name
                               << QString::fromLatin1(zone);
        };
        // The short form has to match the full one: "St" stands for "Saint", and further down "Ft"
        // for "Fort".
        row("St Petersburg", "en", u"St Petersburg"_qs, u"Saint Petersburg"_qs, "Europe/Moscow");
        row("St. Petersburg", "en", u"st. petersburg"_qs, u"Saint Petersburg"_qs, "Europe/Moscow");
        // Two spaces between the words count as one.
        row("Saint Petersburg", "en", u"Saint  Petersburg"_qs, u"Saint Petersburg"_qs,
            "Europe/Moscow");
        // The full first word and half of the second are enough, as while typing.
        row("Sankt-Peterburg typed half", "en", u"Saint Pete"_qs, u"Saint Petersburg"_qs,
            "Europe/Moscow");
        // The native name finds the city, but the answer is in the UI language. The next two rows
        // drop the mark and change the case, and must lead to the same city.
        row("München", "en", u"München"_qs, u"Munich"_qs, "Europe/Berlin");
        row("munchen", "en", u"munchen"_qs, u"Munich"_qs, "Europe/Berlin");
        row("MÜNCHEN", "en", u"MÜNCHEN"_qs, u"Munich"_qs, "Europe/Berlin");
        row("Munich", "en", u"Munich"_qs, u"Munich"_qs, "Europe/Berlin");
        row("Москва", "en", u"Москва"_qs, u"Moscow"_qs, "Europe/Moscow");
        row("москва lower case", "en", u"москва"_qs, u"Moscow"_qs, "Europe/Moscow");
        row("Zürich", "en", u"Zürich"_qs, u"Zurich"_qs, "Europe/Zurich");
        row("Zurich", "en", u"Zurich"_qs, u"Zurich"_qs, "Europe/Zurich");
        row("Ft Worth", "en", u"Ft Worth"_qs, u"Fort Worth"_qs, "America/Chicago");
        row("Ft. Lauderdale", "en", u"Ft. Lauderdale"_qs, u"Fort Lauderdale"_qs,
            "America/New_York");
        // The hyphen separates words as a space does, and the exclamation marks and outer spaces
        // do not count.
        row("New York punctuation", "en", u"  new-york!! "_qs, u"New York"_qs, "America/New_York");
        // From here the UI is Russian: the query may be in either script, and the answer is
        // Russian.
        row("Russian UI, Moscow in English", "ru", u"Moscow"_qs, u"Москва"_qs, "Europe/Moscow");
        row("Russian UI, Москва", "ru", u"Москва"_qs, u"Москва"_qs, "Europe/Moscow");
        row("Russian UI, Adelaide", "ru", u"Adelaide"_qs, u"Аделаида"_qs, "Australia/Adelaide");
        row("Russian UI, Kathmandu", "ru", u"Kathmandu"_qs, u"Катманду"_qs, "Asia/Kathmandu");
        row("Russian UI, München", "ru", u"München"_qs, u"Мюнхен"_qs, "Europe/Berlin");
        row("Russian UI, Zurich", "ru", u"zurich"_qs, u"Цюрих"_qs, "Europe/Zurich");
        row("Russian UI, St Petersburg", "ru", u"St Petersburg"_qs, u"Санкт-Петербург"_qs,
            "Europe/Moscow");
        // Names from every catalogue the database ships, not only the UI's and the native one.
        row("Wien", "en", u"Wien"_qs, u"Vienna"_qs, "Europe/Vienna");
        row("北京", "en", u"北京"_qs, u"Beijing"_qs, "Asia/Shanghai");
        row("Praha", "en", u"Praha"_qs, u"Prague"_qs, "Europe/Prague");
        row("東京", "en", u"東京"_qs, u"Tokyo"_qs, "Asia/Tokyo");
        // Neither the UI's name nor the native one: the French name has to be found through its
        // own catalogue.
        row("Pékin", "en", u"Pékin"_qs, u"Beijing"_qs, "Asia/Shanghai");
        row("Russian UI, Paris", "ru", u"Paris"_qs, u"Париж"_qs, "Europe/Paris");
        row("Russian UI, Wien", "ru", u"Wien"_qs, u"Вена"_qs, "Europe/Vienna");
        row("Russian UI, 北京", "ru", u"北京"_qs, u"Пекин"_qs, "Asia/Shanghai");
    }
    void peoplesQueries() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, zone);
        // A new repository for each row, since the language is fixed when it is built. It is not
        // warmed up, so the search must manage without that.
        GeonamesLocationsRepository repo(language);
        const auto found = test::await(repo.search(text));
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        QCOMPARE(found[0].address.name, name);
        // The zone also proves that the right city was found, where several share a name.
        QCOMPARE(test::await(repo.get(found[0])).timezone.location(), zone);
    }

    // A Russian session shows the country (and the state, where the database has it) in
    // Russian too, whatever script was typed.
    void russianSessionDescriptions_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("country");
        QTest::newRow("Paris") << u"Paris"_qs << u"Париж"_qs << u"Франция"_qs;
        QTest::newRow("Kathmandu") << u"Kathmandu"_qs << u"Катманду"_qs << u"Непал"_qs;
        QTest::newRow("Wien") << u"Wien"_qs << u"Вена"_qs << u"Австрия"_qs;
        QTest::newRow("Moscow") << u"Moscow"_qs << u"Москва"_qs << u"Россия"_qs;
    }
    void russianSessionDescriptions() {
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, country);
        GeonamesLocationsRepository repo(u"ru"_qs);
        const auto found = test::await(repo.search(text));
        QVERIFY(!found.isEmpty());
        QCOMPARE(found[0].address.name, name);
        // The leading comma is part of the check: something else, such as a region, must stand
        // before the country, and the country alone would fail.
        QVERIFY2(found[0].address.description.endsWith(u", "_qs + country),
                 qPrintable(found[0].address.description));
    }

    void ranksByPopulation() {
        // Holding the returned handle keeps the index alive while the numbers found are looked up
        // in its city list.
        const auto held = GeonamesIndex::forLanguage(QStringLiteral("en"));
        const auto found = held->search(QStringLiteral("San"), 20);
        // More than enough names match "San", so the search has to fill the limit exactly.
        QCOMPARE(int(found.size()), 20);
        // The results are positions in cities(). Each city may be no larger than the one before
        // it, and equal populations are allowed in either order.
        for (size_t i = 1; i < found.size(); ++i)
            QVERIFY(held->cities()[found[i - 1]].population >= held->cities()[found[i]].population);
        // "Fort" still being typed does not turn into "ft": no "Ftan" or similar.
        for (int city : held->search(QStringLiteral("Fort"), 20))
            QVERIFY2(GeonamesIndex::fold(held->cities()[city].name).contains(u"fort"_qs),
                     qPrintable(held->cities()[city].name));
    }

    void fold_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("marks") << u"Zürich"_qs << u"zurich"_qs;
        // Unlike ü, the letters ß, ø and ł do not decompose in Unicode into a base letter and a
        // mark, so removing marks is not enough and they need replacements of their own.
        QTest::newRow("sharp s") << u"Straße"_qs << u"strasse"_qs;
        QTest::newRow("slashed o") << u"Tromsø"_qs << u"tromso"_qs;
        QTest::newRow("Polish l") << u"Łódź"_qs << u"lodz"_qs;
        // The apostrophe vanishes without leaving a gap, runs of spaces shrink to one, and the
        // ends are trimmed.
        QTest::newRow("punctuation and spaces") << u" St.  John's,   NL "_qs << u"st johns nl"_qs;
        // A hyphen turns into a space instead, so both halves can be searched as words.
        QTest::newRow("hyphen") << u"Sankt-Peterburg"_qs << u"sankt peterburg"_qs;
        // Folding goes beyond Latin letters: ё loses its dots, and the accents of the Greek row go
        // too.
        QTest::newRow("Cyrillic yo") << u"Орёл"_qs << u"орел"_qs;
        QTest::newRow("Greek") << u"Αθήνα"_qs << u"αθηνα"_qs;
        // Nothing is left of such a text, so code that searches by the folded form must be ready
        // for an empty string.
        QTest::newRow("only punctuation") << u"..."_qs << QString();
    }
    void fold() {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(GeonamesIndex::fold(text), folded);
    }

    void nativeLanguages_data() {
        QTest::addColumn<QString>("country");
        QTest::addColumn<QString>("language");
        QTest::newRow("Germany") << "DE"
                                 << "de";
        QTest::newRow("Switzerland") << "CH"
                                     << "de";
        QTest::newRow("Russia") << "RU"
                                << "ru";
        QTest::newRow("United States") << "US"
                                       << "en";
        QTest::newRow("Great Britain") << "GB"
                                       << "en";
        QTest::newRow("Taiwan") << "TW"
                                << "zh";
        QTest::newRow("unknown") << "ZZ"
                                 << "";
    }
    void nativeLanguages() {
        QFETCH(QString, country);
        QFETCH(QString, language);
        // Only the first language is compared, up to an underscore, so an entry like "de_CH" would
        // count as "de". An unknown country has no first entry, and value(0) then gives the empty
        // string of the last row.
        QCOMPARE(GeonamesIndex::nativeLanguages(country).value(0).section(u'_', 0, 0), language);
    }

    // A missing or damaged catalogue leaves English names, nothing worse.
    void damagedCatalogues() {
        QTemporaryDir dir;
        QVERIFY(QDir().mkpath(dir.filePath(u"ru/LC_MESSAGES"_qs)));
        // The same layout the index expects below its locale folder, so the damaged file really is
        // the one it tries for Russian.
        QFile bad(dir.filePath(u"ru/LC_MESSAGES/geonames.mo"_qs));
        QVERIFY(bad.open(QIODevice::WriteOnly));
        // A correct magic number over a false count: a million rows of 8 bytes starting at offset
        // 28, in a file that ends at byte 28. A reader that believed the count would run far past
        // the end.
        QByteArray header(28, '\0');
        const quint32 magic = 0x950412de, count = 1000000, table = 28;
        memcpy(header.data(), &magic, 4);
        memcpy(header.data() + 8, &count, 4);
        memcpy(header.data() + 12, &table, 4);
        memcpy(header.data() + 16, &table, 4);
        bad.write(header);
        // Closing writes out what is still buffered, so the checks below read the whole header.
        bad.close();
        QVERIFY(!GettextCatalog(bad.fileName()).isValid());
        QVERIFY(!GettextCatalog(dir.filePath(u"none.mo"_qs)).isValid());
        // Built directly and not through forLanguage(), because it has to look in the temporary
        // folder.
        const GeonamesIndex index(u"ru"_qs, dir.path());
        const auto found = index.search(u"Moscow"_qs, 5);
        QVERIFY(!found.empty());
        QCOMPARE(index.cities()[found[0]].name, u"Moscow"_qs);
        // The Russian name is known only from a catalogue, so it must find nothing here, while the
        // English one above still works.
        QVERIFY(index.search(u"Москва"_qs, 5).empty());
    }

    // The spatial index finds what a scan of every city finds.
    void nearestAgreesWithAScan() {
        const auto held = GeonamesIndex::forLanguage(QStringLiteral("en"));
        const GeonamesIndex &index = *held;
        // Makes sure the full database is loaded, since a handful of cities would hardly test the
        // spatial index.
        QVERIFY(index.cities().size() > 20000);
        // A fixed seed gives the same 300 points in each run, so a failure can be repeated.
        QRandomGenerator random(42);
        for (int i = 0; i < 300; ++i) {
            // Latitudes run from -90 up to 90 and longitudes from -180 up to 180, which takes in
            // points near the poles and the date line.
            const double lat = random.bounded(180.0) - 90.0;
            const double lon = random.bounded(360.0) - 180.0;
            int best = -1;
            double bestKm = 1e9;
            // The plain scan is the yardstick: it measures the distance to every city and keeps
            // the smallest.
            for (int c = 0; c < int(index.cities().size()); ++c) {
                const auto &city = index.cities()[c];
                const double km =
                    GeonamesIndex::distanceKm(lat, lon, city.latitude, city.longitude);
                if (km < bestKm) {
                    bestKm = km;
                    best = c;
                }
            }
            // A limit of a million kilometres is more than any distance on Earth, so a city must
            // be found wherever the point lies.
            const auto found = index.nearest(lat, lon, 1e6);
            QVERIFY(found.has_value());
            // Distances are compared and not city numbers, because two cities can be equally far
            // and either is then a right answer.
            QCOMPARE(GeonamesIndex::distanceKm(lat, lon, index.cities()[*found].latitude,
                                               index.cities()[*found].longitude),
                     bestKm);
            // With a real limit the index must find a city exactly when the scan's nearest is
            // closer than 200 km: one at 150 km is returned, one at 250 km is not.
            const auto limited = index.nearest(lat, lon, 200);
            QCOMPARE(limited.has_value(), bestKm < 200);
            Q_UNUSED(best);
        }
    }
};

QTEST_GUILESS_MAIN(TestGeonamesLocations)
#include "test_geonames_locations.moc"
