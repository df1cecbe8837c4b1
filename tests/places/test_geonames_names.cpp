// The offline city index over a small database with catalogues in several languages: a city is
// found by any of its names, shown in the UI language, and the names survive in a cache file.
#include "features/places/data/repository/geonames_catalog.h"
#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "geonames_fixture.h"
#include "support/await.h"

#include <QCryptographicHash>
#include <QtTest>
#include <cstring>

using namespace hourlune;

namespace {

QStringList namesOf(const GeonamesIndex &index, const std::vector<int> &cities) {
    QStringList names;
    for (int city : cities)
        names.append(index.cities()[city].name);
    return names;
}

void corrupt(const QString &path, const std::function<void(QByteArray &)> &change) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray data = file.readAll();
    file.close();
    change(data);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

} // namespace

class TestGeonamesNames : public QObject {
    Q_OBJECT

    std::unique_ptr<test::GeonamesFixture> m_fixture;

private Q_SLOTS:
    void init() { m_fixture = std::make_unique<test::GeonamesFixture>(); }

    // What people type, in any script, and what the results show: the city, its state and its
    // country in the UI language where the database has them, English where it has not, and
    // Qt's name of the country where only Qt has it (Kazakhstan has no Russian name here).
    void typedAndShown_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("zone");
        const auto row = [](const char *tag, const char *language, const QString &text,
                            const QString &name, const QString &description, const char *zone) {
            QTest::newRow(tag) << QString::fromLatin1(language) << text << name << description
                               << QString::fromLatin1(zone);
        };
        row("en: German name", "en", u"Wien"_qs, u"Vienna"_qs, u"Vienna, Austria"_qs,
            "Europe/Vienna");
        row("en: German name, lower case", "en", u"wien"_qs, u"Vienna"_qs, u"Vienna, Austria"_qs,
            "Europe/Vienna");
        row("en: Chinese name", "en", u"北京"_qs, u"Beijing"_qs, u"Beijing Municipality, China"_qs,
            "Asia/Shanghai");
        row("en: Japanese name, typed half", "en", u"東京"_qs, u"Tokyo"_qs, u"Tokyo, Japan"_qs,
            "Asia/Tokyo");
        row("en: Russian name", "en", u"Москва"_qs, u"Moscow"_qs, u"Moscow, Russia"_qs,
            "Europe/Moscow");
        row("en: French name without marks", "en", u"pekin"_qs, u"Beijing"_qs,
            u"Beijing Municipality, China"_qs, "Asia/Shanghai");
        row("en: German name, two words", "en", u"Sankt Peter"_qs, u"Saint Petersburg"_qs,
            u"Saint Petersburg, Russia"_qs, "Europe/Moscow");
        row("en: St for Saint", "en", u"St. Petersburg"_qs, u"Saint Petersburg"_qs,
            u"Saint Petersburg, Russia"_qs, "Europe/Moscow");
        row("en: umlaut", "en", u"MÜNCHEN"_qs, u"Munich"_qs, u"Bavaria, Germany"_qs,
            "Europe/Berlin");
        row("en: a later word", "en", u"kong"_qs, u"Hong Kong"_qs,
            u"Central and Western, Hong Kong S.A.R"_qs, "Asia/Hong_Kong");
        row("en: Paris", "en", u"Paris"_qs, u"Paris"_qs, u"Île-de-France Region, France"_qs,
            "Europe/Paris");
        row("ru: Latin name", "ru", u"Paris"_qs, u"Париж"_qs, u"Иль-де-Франс, Франция"_qs,
            "Europe/Paris");
        row("ru: Latin name, no Russian state", "ru", u"Kathmandu"_qs, u"Катманду"_qs,
            u"Bagmati Province, Непал"_qs, "Asia/Kathmandu");
        row("ru: German name", "ru", u"Wien"_qs, u"Вена"_qs, u"Вена, Австрия"_qs, "Europe/Vienna");
        row("ru: Chinese name", "ru", u"北京"_qs, u"Пекин"_qs, u"Beijing Municipality, Китай"_qs,
            "Asia/Shanghai");
        row("ru: Japanese name", "ru", u"パリ"_qs, u"Париж"_qs, u"Иль-де-Франс, Франция"_qs,
            "Europe/Paris");
        row("ru: country from Qt", "ru", u"Almaty"_qs, u"Алматы"_qs, u"Almaty, Казахстан"_qs,
            "Asia/Almaty");
        row("ru: Russian name", "ru", u"санкт-пет"_qs, u"Санкт-Петербург"_qs,
            u"Санкт-Петербург, Россия"_qs, "Europe/Moscow");
        row("ru: Fort", "ru", u"Ft Worth"_qs, u"Форт-Уэрт"_qs, u"Техас, США"_qs, "America/Chicago");
        row("ru: German name of Moscow", "ru", u"Moskau"_qs, u"Москва"_qs, u"Москва, Россия"_qs,
            "Europe/Moscow");
    }
    void typedAndShown() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, name);
        QFETCH(QString, description);
        QFETCH(QString, zone);
        auto index = std::make_shared<const GeonamesIndex>(language, m_fixture->database());
        GeonamesLocationsRepository repo(index);
        const auto found = test::await(repo.search(text));
        QVERIFY2(!found.isEmpty(), qPrintable(text));
        QCOMPARE(found[0].address.name, name);
        QCOMPARE(found[0].address.description, description);
        // The place added keeps the name it was shown with.
        const Place place = test::await(repo.get(found[0]));
        QCOMPARE(place.name, std::optional<QString>(name));
        QCOMPARE(place.address->description, description);
        QCOMPARE(place.timezone.location(), zone);
    }

    // The header's city (the one nearest the device) is named in the UI language as well.
    void nearestCityInTheUiLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("en") << u"en"_qs << u"Paris"_qs << u"Île-de-France Region, France"_qs;
        QTest::newRow("ru") << u"ru"_qs << u"Париж"_qs << u"Иль-де-Франс, Франция"_qs;
    }
    void nearestCityInTheUiLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, name);
        QFETCH(QString, description);
        GeonamesLocationsRepository repo(
            std::make_shared<const GeonamesIndex>(language, m_fixture->database()));
        const auto found = test::await(repo.searchByLocation(48.8606, 2.3376));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].address.name, name);
        QCOMPARE(found[0].address.description, description);
    }

    // Cities found through their own names (English or shown) come first, and so does a city
    // whose name in another language is exactly what was typed; a prefix of a name in another
    // language comes after them.
    void ranking_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("whole German name before English prefixes")
            << u"en"_qs << u"Wien"_qs << QStringList{u"Vienna"_qs, u"Wiener Neustadt"_qs};
        QTest::newRow("English later word before a Hakka name")
            << u"en"_qs << u"kong"_qs << QStringList{u"Hong Kong"_qs, u"Guangzhou"_qs};
        QTest::newRow("same name, by population")
            << u"ru"_qs << u"Париж"_qs << QStringList{u"Париж"_qs, u"Париж"_qs};
        QTest::newRow("nothing") << u"en"_qs << u"qqq"_qs << QStringList{};
    }
    void ranking() {
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QStringList, names);
        const GeonamesIndex index(language, m_fixture->database());
        const auto found = index.search(text, 20);
        QCOMPARE(namesOf(index, found), names);
        if (names.size() == 2 && names[0] == names[1])
            QVERIFY(index.cities()[found[0]].population > index.cities()[found[1]].population);
    }

    // The names are built once and read back from the cache; both give the same answers.
    void cacheIsWrittenThenRead() {
        const GeonamesIndex built(u"ru"_qs, m_fixture->database(), m_fixture->cacheFile());
        QCOMPARE(built.names().origin(), GeonamesNames::Origin::built);
        QVERIFY(QFileInfo::exists(m_fixture->cacheFile()));
        const GeonamesIndex cached(u"ru"_qs, m_fixture->database(), m_fixture->cacheFile());
        QCOMPARE(cached.names().origin(), GeonamesNames::Origin::cache);
        QCOMPARE(cached.names().keyCount(), built.names().keyCount());
        // Both are the written file's pages, mapped: none of it is copied onto the heap.
        QVERIFY2(cached.names().memoryBytes() < 1024,
                 qPrintable(QString::number(cached.names().memoryBytes())));
        QVERIFY(built.names().memoryBytes() < 1024);
        QCOMPARE(cached.cities().size(), built.cities().size());
        for (const QString &text : {u"Wien"_qs, u"北京"_qs, u"kong"_qs, u"St Pete"_qs, u"P"_qs}) {
            QCOMPARE(namesOf(cached, cached.search(text, 20)),
                     namesOf(built, built.search(text, 20)));
        }
        QCOMPARE(cached.cities()[cached.search(u"Paris"_qs, 1)[0]].state, u"Иль-де-Франс"_qs);
    }

    // A cache file that is damaged, or of another database or format, is built over: the
    // index answers as if there were none, and the file is good again afterwards.
    void damagedCacheIsBuiltOver_data() {
        QTest::addColumn<int>("damage");
        QTest::newRow("empty") << 0;
        QTest::newRow("cut short") << 1;
        QTest::newRow("one byte changed in the middle") << 2;
        QTest::newRow("one byte changed in the digest") << 3;
        QTest::newRow("text instead") << 4;
        QTest::newRow("other format number") << 5;
        QTest::newRow("a folder in its place") << 6;
        QTest::newRow("a key past the names, digest matching") << 7;
    }
    void damagedCacheIsBuiltOver() {
        QFETCH(int, damage);
        const QString cache = m_fixture->cacheFile();
        { const GeonamesIndex first(u"en"_qs, m_fixture->database(), cache); }
        switch (damage) {
        case 0:
            corrupt(cache, [](QByteArray &data) { data.clear(); });
            break;
        case 1:
            corrupt(cache, [](QByteArray &data) { data.chop(data.size() / 3); });
            break;
        case 2:
            corrupt(cache, [](QByteArray &data) { data[data.size() / 2] ^= 0x5a; });
            break;
        case 3:
            corrupt(cache, [](QByteArray &data) { data[data.size() - 1] ^= 0x01; });
            break;
        case 4:
            corrupt(cache, [](QByteArray &data) { data = QByteArray(5000, 'x'); });
            break;
        case 5:
            corrupt(cache, [](QByteArray &data) { data[8] = char(99); });
            break;
        case 6:
            QVERIFY(QFile::remove(cache));
            QVERIFY(QDir().mkpath(cache));
            break;
        case 7:
            // The last key's offset (keys are 12 bytes: offset, city, length, flags), with the
            // digest made anew: only the reader's own checks stand in the way.
            corrupt(cache, [](QByteArray &data) {
                QByteArray body = data.chopped(16);
                const quint32 far = 0xfffffff0u;
                std::memcpy(body.data() + body.size() - 12, &far, 4);
                data = body + QCryptographicHash::hash(body, QCryptographicHash::Md5);
            });
            break;
        }
        if (QTest::currentTestFailed())
            return;
        const GeonamesIndex index(u"en"_qs, m_fixture->database(), cache);
        QCOMPARE(index.names().origin(), GeonamesNames::Origin::built);
        QCOMPARE(namesOf(index, index.search(u"Wien"_qs, 2)),
                 (QStringList{u"Vienna"_qs, u"Wiener Neustadt"_qs}));
        if (damage == 6)
            return; // nothing can be written where a folder is
        QVERIFY(GeonamesNames::read(cache, m_fixture->database().version()));
    }

    // The cache is keyed by the database's version: a catalogue installed later is indexed.
    void newCatalogueRebuildsTheCache() {
        const QString cache = m_fixture->cacheFile();
        const QByteArray before = m_fixture->database().version();
        { const GeonamesIndex first(u"en"_qs, m_fixture->database(), cache); }
        QVERIFY(
            GeonamesIndex(u"en"_qs, m_fixture->database(), cache).search(u"Wiedeń"_qs, 5).empty());
        QVERIFY(m_fixture->addCatalogue(u"pl"_qs, {{"2761369", "Wiedeń"}, {"AT", "Austria"}}));
        QVERIFY(m_fixture->database().version() != before);
        QVERIFY(!GeonamesNames::read(cache, m_fixture->database().version()));
        const GeonamesIndex index(u"en"_qs, m_fixture->database(), cache);
        QCOMPARE(index.names().origin(), GeonamesNames::Origin::built);
        QCOMPARE(namesOf(index, index.search(u"wieden"_qs, 5)), QStringList{u"Vienna"_qs});
        QVERIFY(GeonamesNames::read(cache, m_fixture->database().version()));
    }

    // A damaged catalogue among the others costs its own names only; a cache that cannot be
    // written costs the time to build, not the answers.
    void damagedCatalogueAndUnwritableCache() {
        const QString bad = GettextCatalog::pathFor(u"xx"_qs, m_fixture->localeDir());
        QVERIFY(QDir().mkpath(QFileInfo(bad).absolutePath()));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray("\xde\x12\x04\x95", 4) + QByteArray(100, '\xff'));
        file.close();
        QVERIFY(m_fixture->database().languages().contains(u"xx"_qs));
        // A file where the cache folder would be.
        QTemporaryFile blocker;
        QVERIFY(blocker.open());
        const QString cache = blocker.fileName() + u"/cache/names.bin"_qs;
        const GeonamesIndex index(u"ru"_qs, m_fixture->database(), cache);
        QCOMPARE(index.names().origin(), GeonamesNames::Origin::built);
        QVERIFY(!QFileInfo::exists(cache));
        QCOMPARE(namesOf(index, index.search(u"北京"_qs, 5)), QStringList{u"Пекин"_qs});
    }

    // The form of the cities in the cache and the fixture: lines it cannot read are skipped.
    void citiesFile() {
        const std::vector<GeonamesRecord> cities = m_fixture->database().cities();
        QCOMPARE(int(cities.size()), 16);
        const std::vector<GeonamesRecord> again =
            GeonamesDatabase::fromTsv(GeonamesDatabase::toTsv(cities));
        QCOMPARE(again.size(), cities.size());
        for (size_t i = 0; i < cities.size(); ++i) {
            QCOMPARE(again[i].id, cities[i].id);
            QCOMPARE(again[i].name, cities[i].name);
            QCOMPARE(again[i].stateKey(), cities[i].stateKey());
            QCOMPARE(again[i].latitude, cities[i].latitude);
            QCOMPARE(again[i].population, cities[i].population);
        }
        const QByteArray text = "# comment\n"
                                "1\tA\t01\tS\tXX\tX\tEtc/UTC\t5\t1.5\t2.5\n"
                                "2\tB\t01\tS\tXX\tX\tEtc/UTC\t5\t1.5\n"
                                "3\tC\t01\tS\tXX\tX\tEtc/UTC\t5\t1.5\t2.5\textra\n"
                                "4\tD\t01\tS\tXX\tX\tEtc/UTC\tmany\t1.5\t2.5\n"
                                "5\tE\t01\tS\tXX\tX\tEtc/UTC\t5\tnan\t2.5\n"
                                "\n"
                                "6\tF\t01\tS\tXX\tX\tEtc/UTC\t5\t-1\t-2";
        const std::vector<GeonamesRecord> read = GeonamesDatabase::fromTsv(text);
        QCOMPARE(int(read.size()), 2);
        QCOMPARE(read[0].name, QByteArray("A"));
        QCOMPARE(read[1].longitude, -2.0);
        // Tabs and line breaks inside a name cannot break the form.
        GeonamesRecord odd = read[0];
        odd.name = "New\tLine\nName";
        const auto back = GeonamesDatabase::fromTsv(GeonamesDatabase::toTsv({odd}));
        QCOMPARE(int(back.size()), 1);
        QCOMPARE(back[0].name, QByteArray("New Line Name"));
    }
};

QTEST_GUILESS_MAIN(TestGeonamesNames)
#include "test_geonames_names.moc"
