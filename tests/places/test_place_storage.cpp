/*
 * Checks how places are turned into JSON text and kept in a settings file, using a real INI file
 * in a temporary folder. init() picks a new file name, and settings() and repository() each open
 * that file afresh, so a test can write through one object and read back through another, as after
 * a restart. Tests also put raw text straight under the repository's keys to see what it makes of
 * damaged or wrongly typed values. Tasks are run to their end with test::await, so each step is
 * finished before the next one starts.
 */
#include "features/places/data/repository/place_local_storage.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

using namespace hourlune;
using Json = nlohmann::ordered_json;

namespace {

// The defaults match kGoodA field by field, so makePlace("a") must dump to exactly that text.
// Change one and the other has to follow.
Place makePlace(const QString &id, std::optional<QString> name = QStringLiteral("London"),
                const QString &zone = QStringLiteral("Europe/London")) {
    return Place(id, std::move(name),
                 LocationAddress{QStringLiteral("London"), QStringLiteral("England, GB"), {}},
                 Timezone(zone), LocationPoint{51.5072178, -0.1275862});
}

// Compared character for character with a dumped place, so member order and spacing matter. The
// text puts longitude first, whereas LocationPoint takes latitude first.
const QString kGoodA =
    QStringLiteral(R"({"id":"a","name":"London","timezone":{"location":"Europe/London"},)"
                   R"("address":{"name":"London","description":"England, GB","country":""},)"
                   R"("location":{"longitude":-0.1275862,"latitude":51.5072178}})");
// Stands after a damaged entry in the list, to show that reading goes on past it.
const QString kGoodB =
    QStringLiteral(R"({"id":"b","name":"Kathmandu","timezone":{"location":"Asia/Katmandu"},)"
                   R"("address":{"name":"Kathmandu","description":"NP","country":""},)"
                   R"("location":{"longitude":85.0,"latitude":27.0}})");

} // namespace

class TestPlaceStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Read at the moment settings() or repository() is called, so a test that changes it redirects
    // only the objects opened afterwards.
    QString m_path;

    // A result used inside one expression is destroyed at the end of that statement, and QSettings
    // writes its pending changes when destroyed. That is why a setValue() through it is in the
    // file before the next line runs.
    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(m_path, QSettings::IniFormat);
    }
    PlaceLocalStorageRepository repository() const {
        return PlaceLocalStorageRepository(settings());
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The folder is shared by them
    // all, so the random number keeps one row from reading what another has written.
    void init() {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(
            QStringLiteral("prefs-%1.ini").arg(QRandomGenerator::global()->generate()));
    }

    void mapFormHasFixedMemberOrder() {
        Place place = makePlace(QStringLiteral("a"));
        QCOMPARE(QString::fromStdString(place.toMap().dump()), kGoodA);
        // A whole coordinate keeps its fraction so it reads back as a number with one.
        place.location = LocationPoint{27, 85};
        // LocationPoint{27, 85} is latitude 27 and longitude 85, so the text must show 85.0 first.
        // Only this part is searched for, as the full text was compared above.
        QVERIFY(place.toMap().dump().find(R"("location":{"longitude":85.0,"latitude":27.0})") !=
                std::string::npos);
        // Absent optional members are written as null and keep their place in the text, rather
        // than being left out.
        place.address.reset();
        place.location.reset();
        place.name.reset();
        QCOMPARE(QString::fromStdString(place.toMap().dump()),
                 QStringLiteral(R"({"id":"a","name":null,"timezone":{"location":"Europe/London"},)"
                                R"("address":null,"location":null})"));
    }

    void roundTrip_data() {
        QTest::addColumn<QList<PlaceEntity>>("places");
        QTest::newRow("empty") << QList<PlaceEntity>{};
        // The ids are deliberately unsorted: a store that sorted by id would return a, b, c and
        // fail here.
        QTest::newRow("order kept")
            << QList<PlaceEntity>{makePlace("c"), makePlace("a"), makePlace("b")};
        QTest::newRow("no name") << QList<PlaceEntity>{makePlace("a", std::nullopt)};
        QTest::newRow("non-ASCII") << QList<PlaceEntity>{
            Place(QStringLiteral("m___x"), QStringLiteral("Москва"),
                  LocationAddress{QStringLiteral("Москва"), QStringLiteral("Россия"), {}},
                  Timezone(QStringLiteral("Europe/Moscow")), LocationPoint{55.75, 37.62})};
    }
    void roundTrip() {
        QFETCH(QList<PlaceEntity>, places);
        // The temporary repository lives until the end of the full statement, so it outlasts the
        // task that await() runs on it.
        test::await(repository().savePlaces(places));
        // A new store on the same file stands for the next start.
        const QList<PlaceEntity> read = test::await(repository().getPlaces());
        QCOMPARE(read, places);
        // Counts the raw entries too, so an entry added to or missing from the file cannot hide
        // behind the reader.
        QCOMPARE(settings()->value(PlaceLocalStorageRepository::kPlacesKey).toStringList().size(),
                 places.size());
    }

    // A file without the keys is a normal state: an empty list and no place, not a Failure.
    void freshInstallReadsNothing() {
        auto repo = repository();
        QVERIFY(test::await(repo.getPlaces()).isEmpty());
        QVERIFY(!test::await(repo.getCurrentUserPlace()).has_value());
    }

    // Each row is an entry that cannot become a listed place, from text that does not parse to a
    // well-formed object with a missing or wrongly typed member.
    void damagedEntryIsSetAsideNotLost_data() {
        QTest::addColumn<QString>("damaged");
        QTest::newRow("not JSON") << QStringLiteral("{\"id\":\"x\",");
        QTest::newRow("not an object") << QStringLiteral("[1,2]");
        QTest::newRow("no timezone") << QStringLiteral(
            R"({"id":"x","name":"X","address":{"name":"X","description":"","country":""},)"
            R"("location":{"longitude":1.0,"latitude":2.0}})");
        QTest::newRow("address member missing") << QStringLiteral(
            R"({"id":"x","name":"X","timezone":{"location":"UTC"},"address":{"name":"X"},)"
            R"("location":{"longitude":1.0,"latitude":2.0}})");
        // A number given as the string "1" is not converted; the entry counts as damaged.
        QTest::newRow("coordinate is text")
            << QStringLiteral(R"({"id":"x","name":"X","timezone":{"location":"UTC"},)"
                              R"("address":{"name":"X","description":"","country":""},)"
                              R"("location":{"longitude":"1","latitude":2.0}})");
        // The brackets are balanced, so this is valid JSON. Reading and discarding it must not use
        // up the stack.
        QTest::newRow("member nested 100000 deep")
            << QStringLiteral(R"({"id":"x","name":"X","timezone":{"location":"UTC"},"extra":)") +
                   QString(100000, QLatin1Char('[')) + QString(100000, QLatin1Char(']')) +
                   QStringLiteral("}");
        // toMap() itself writes null for an absent address or location, yet an entry of the stored
        // list without them is set aside.
        QTest::newRow("no address (unreadable)") << QStringLiteral(
            R"({"id":"x","name":null,"timezone":{"location":"UTC"},"address":null,"location":null})");
    }
    void damagedEntryIsSetAsideNotLost() {
        QFETCH(QString, damaged);
        settings()->setValue(PlaceLocalStorageRepository::kPlacesKey,
                             QStringList{kGoodA, damaged, kGoodB});

        QList<PlaceEntity> places = test::await(repository().getPlaces());
        QCOMPARE(places.size(), 2);
        QCOMPARE(places[0].id, QStringLiteral("a"));
        QCOMPARE(places[1].id, QStringLiteral("b"));
        // Reading alone has already copied the damaged text, unchanged, to its own key.
        QCOMPARE(settings()->value(PlaceLocalStorageRepository::kDamagedPlacesKey).toStringList(),
                 QStringList{damaged});

        // The user goes on: the list is written without the damaged text, which stays kept.
        places.append(makePlace("c"));
        test::await(repository().savePlaces(places));
        const QList<PlaceEntity> afterRestart = test::await(repository().getPlaces());
        QCOMPARE(afterRestart.size(), 3);
        // Still one copy: the later save and read neither drop the text nor add it a second time.
        QCOMPARE(settings()->value(PlaceLocalStorageRepository::kDamagedPlacesKey).toStringList(),
                 QStringList{damaged});
    }

    // Only single entries are set aside. If the whole value is not a list, reading fails, because
    // an empty answer would let the next save replace the value.
    void listOfAnotherTypeFailsAndIsKept() {
        settings()->setValue(PlaceLocalStorageRepository::kPlacesKey, 42);
        auto repo = repository();
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(repo.getPlaces()));
        QCOMPARE(settings()->value(PlaceLocalStorageRepository::kPlacesKey).toInt(), 42);
    }

    void onlyPlacesAreStored_data() {
        QTest::addColumn<int>("userPlaceAt");
        QTest::newRow("first") << 0;
        // The second row catches a check that looks at the first entry only.
        QTest::newRow("after the first") << 1;
    }
    void onlyPlacesAreStored() {
        QFETCH(int, userPlaceAt);
        settings()->setValue(PlaceLocalStorageRepository::kPlacesKey, QStringList{kGoodA});
        QList<PlaceEntity> places{makePlace("x"), makePlace("y")};
        UserPlace userPlace;
        userPlace.timezone = Timezone(QStringLiteral("UTC"));
        places[userPlaceAt] = userPlace;
        auto repo = repository();
        // A plain try block is used because the message is compared as well; the macro used
        // elsewhere checks just the exception type.
        try {
            test::await(repo.savePlaces(places));
            QFAIL("a UserPlace was stored");
        } catch (const Failure &failure) {
            QCOMPARE(failure.message(), QStringLiteral("place must be of type Place"));
        }
        // The save is refused as a whole: the valid entry beside the UserPlace is not written
        // either.
        QCOMPARE(settings()->value(PlaceLocalStorageRepository::kPlacesKey).toStringList(),
                 QStringList{kGoodA});
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(repo.saveCurrentUserPlace(userPlace)));
    }

    // A write that fails once (here: the folder cannot be made while a file is in its way)
    // is reported, and the next one, once the obstacle is gone, succeeds and says so.
    void aFailedWriteDoesNotPoisonLaterWrites() {
        const QString folder = m_dir.filePath(
            QStringLiteral("blocked-%1").arg(QRandomGenerator::global()->generate()));
        m_path = folder + QStringLiteral("/prefs.ini");
        // A plain file now has the name that the settings folder would need, so the folder cannot
        // be created.
        QFile obstacle(folder);
        QVERIFY(obstacle.open(QIODevice::WriteOnly));
        obstacle.close();

        // One repository is kept through failure and success, since an error it remembered would
        // only show up in its later calls.
        auto repo = repository();
        QVERIFY(test::await(repo.getPlaces()).isEmpty());
        QVERIFY_THROWS_EXCEPTION(Failure, test::await(repo.savePlaces({makePlace("a")})));
        QVERIFY_THROWS_EXCEPTION(Failure,
                                 test::await(repo.saveCurrentUserPlace(makePlace("here"))));

        QVERIFY(QFile::remove(folder));
        test::await(repo.savePlaces({makePlace("a"), makePlace("b")}));
        test::await(repo.saveCurrentUserPlace(makePlace("here")));
        QCOMPARE(test::await(repository().getPlaces()).size(), 2);
        QCOMPARE(test::await(repository().getCurrentUserPlace())->id, QStringLiteral("here"));
    }

    void currentUserPlace() {
        test::await(repository().saveCurrentUserPlace(makePlace("here")));
        const auto read = test::await(repository().getCurrentUserPlace());
        QVERIFY(read.has_value());
        QCOMPARE(*read, PlaceEntity(makePlace("here")));

        // A damaged single place reads as no place and does not throw, unlike a list of the wrong
        // type.
        settings()->setValue(PlaceLocalStorageRepository::kCurrentUserPlaceKey,
                             QStringLiteral("{broken"));
        QVERIFY(!test::await(repository().getCurrentUserPlace()).has_value());
    }

    // A UserPlace has no id in its map form, so "ignored" is lost and the id reads back empty.
    void userPlaceMapForm() {
        UserPlace place;
        place.id = QStringLiteral("ignored");
        place.name = QStringLiteral("London");
        place.timezone = Timezone(QStringLiteral("Europe/London"));
        QCOMPARE(QString::fromStdString(place.toMap().dump()),
                 QStringLiteral(R"({"name":"London","timezone":{"location":"Europe/London"},)"
                                R"("address":null,"location":null})"));

        const auto read = UserPlace::fromMap(place.toMap());
        QVERIFY(read.has_value());
        QCOMPARE(read->id, QString());
        QCOMPARE(read->name, std::optional<QString>(QStringLiteral("London")));
        QVERIFY(!read->address && !read->location);
        QVERIFY(!read->isPlace());

        // Three refusals: a null value, a map without a timezone, and a location that has latitude
        // but no longitude. An absent location would be accepted, a half-filled one is not.
        QVERIFY(!UserPlace::fromMap(Json(nullptr)));
        QVERIFY(!UserPlace::fromMap(Json::parse(R"({"name":"X"})")));
        QVERIFY(!UserPlace::fromMap(Json::parse(
            R"({"name":"X","timezone":{"location":"UTC"},"location":{"latitude":1}})")));
        // The latitude is the whole number 1 in the text and is still accepted as a coordinate,
        // next to 2.5.
        const auto full = UserPlace::fromMap(
            Json::parse(R"({"name":"X","timezone":{"location":"UTC"},)"
                        R"("address":{"name":"X","description":"Y","country":""},)"
                        R"("location":{"longitude":2.5,"latitude":1}})"));
        QVERIFY(full.has_value());
        QCOMPARE(*full->location, (LocationPoint{1, 2.5}));
        QCOMPARE(full->address->description, QStringLiteral("Y"));
    }
};

// Runs without a GUI application, so no display is needed. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlaceStorage)
#include "test_place_storage.moc"
