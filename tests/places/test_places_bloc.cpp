/*
 * Drives PlacesBloc through its events and direct calls and compares the list, the user's place
 * and the permission it shows with what reached the store. In-memory fakes take the place of the
 * store and the city search, and a scripted coroutine takes the place of the device, so a test
 * chooses how a lookup ends before it starts one. The usual path is to fill the storage, build the
 * container, give it a locations repository, load, wait for the list and the first lookup, then
 * act and compare. Waits run the Qt event loop, on which suspended coroutines resume; list changes
 * are compared without a wait.
 */
#include "fake_google.h"
#include "features/diagnostics/log.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/device/qt_location_platform.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/google_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"
#include "nmea_replay.h"
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <nlohmann/json.hpp>
#include <qcoro/qcorotimer.h>

using namespace hourlune;
using namespace std::chrono_literals;

namespace QTest {
// QCOMPARE calls this to print both values when they differ. Qt Test releases the text with
// delete[], so it has to come from qstrdup() and not point into a temporary string.
template <> char *toString(const LocationPermission &permission) {
    return qstrdup(qPrintable(locationPermissionText(permission)));
}
} // namespace QTest

namespace {

// The id doubles as name and city, so a test can recognise a place by any of them. The point is
// the one scriptedPosition() reports, and only the zone can be varied.
Place place(const QString &id, const QString &zone = QStringLiteral("Europe/London")) {
    return Place(id, id, LocationAddress{id, QStringLiteral("Somewhere"), {}}, Timezone(zone),
                 LocationPoint{51.5, -0.12});
}

// Reduces a list to its ids, so one QCOMPARE checks membership and order together.
QStringList ids(const QList<PlaceEntity> &places) {
    QStringList result;
    for (const PlaceEntity &p : places)
        result.append(p.id);
    return result;
}

// The reverse of ids(): builds new places in the default zone, in the order given.
QList<PlaceEntity> placesOf(const QStringList &ids) {
    QList<PlaceEntity> result;
    for (const QString &id : ids)
        result.append(place(id));
    return result;
}

// Suspends the calling coroutine without blocking the event loop, which must be running for the
// wait to end. The timer lives in the coroutine frame and is started before the await, because
// QCoro does not suspend on an inactive timer.
QCoro::Task<> waitMs(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

// The store in memory, with a read that can be slow or fail.
class FakeStorage final : public PlaceStorageRepository {
public:
    // What getPlaces() returns. savePlaces() replaces it, so after a write it shows the last list
    // saved.
    QList<PlaceEntity> stored;
    // Kept apart from the list: failRead and readDelayMs do not affect it.
    std::optional<PlaceEntity> current;
    int readDelayMs = 0;
    // Looked at after the delay, so it can still be changed while a slow read is waiting.
    bool failRead = false;
    // Each list handed to savePlaces(), in order. It shows how often the list was written and
    // whether an incomplete one was written on the way.
    QList<QList<PlaceEntity>> saves;

    QCoro::Task<QList<PlaceEntity>> getPlaces() override {
        // With no delay the coroutine never suspends, so the read is complete when the call
        // returns. Tests that check isLoaded() directly after reading depend on this.
        if (readDelayMs > 0)
            co_await waitMs(readDelayMs);
        if (failRead)
            throw Failure(QStringLiteral("stored places cannot be read"));
        // Copied explicitly: GCC 12 moves from a member named in co_return.
        co_return QList<PlaceEntity>(stored);
    }
    // Awaits nothing, so both fields are up to date as soon as the call returns and can be
    // compared without a wait.
    QCoro::Task<> savePlaces(QList<PlaceEntity> places) override {
        saves.append(places);
        stored = places;
        co_return;
    }
    QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() override {
        // Copied for the same reason as in getPlaces(): the member has to keep its value for later
        // reads and for the tests' comparisons.
        co_return std::optional<PlaceEntity>(current);
    }
    QCoro::Task<> saveCurrentUserPlace(PlaceEntity p) override {
        current = Place::from(p);
        co_return;
    }
};

// Answers a search by point with a fixed list, whatever the coordinates, and a search by text with
// nothing.
class FakeLocations final : public LocationsRepository {
public:
    // The one hit, whose id marks the device's place in the tests. Clearing the list plays a point
    // with no city.
    QList<SearchLocationEntity> atPoint{
        {QStringLiteral("device___x"), {QStringLiteral("Device City"), {}, {}}, {51.5, -0.12}}};

    QCoro::Task<QList<SearchLocationEntity>> search(QString) override { co_return {}; }
    // Even 1 ms makes the search suspend, so the caller gets control back while the lookup is
    // still under way.
    int searchDelayMs = 1;
    // True only while the search waits, which lets a test destroy the container in the middle of
    // it.
    bool searching = false;

    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double, double) override {
        searching = true;
        co_await waitMs(searchDelayMs);
        searching = false;
        co_return QList<SearchLocationEntity>(atPoint);
    }
    // Keeps the candidate's id, so the hit "device___x" becomes the place "device___x". The zone
    // is fixed to London without any lookup.
    QCoro::Task<Place> get(SearchLocationEntity candidate) override {
        co_return Place(candidate.id, candidate.address.name, candidate.address,
                        Timezone(QStringLiteral("Europe/London")), candidate.location);
    }
};

// The fake's device lookup with the offline database's zone cities.
class ZoneLocations final : public LocationsRepository {
public:
    // Its places lie in the London zone, so they can be told from the city of another system zone.
    FakeLocations device;
    // Used for placeOfZone() alone, which FakeLocations does not override.
    GeonamesLocationsRepository offline{QStringLiteral("en")};

    QCoro::Task<QList<SearchLocationEntity>> search(QString text) override {
        return device.search(std::move(text));
    }
    // A plain function that hands on the inner task. The task's frame refers to the member device,
    // so this object has to live until the task ends.
    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double lat, double lon) override {
        return device.searchByLocation(lat, lon);
    }
    QCoro::Task<Place> get(SearchLocationEntity candidate) override {
        return device.get(std::move(candidate));
    }
    QCoro::Task<std::optional<Place>> placeOfZone(QString zone) override {
        return offline.placeOfZone(std::move(zone));
    }
};

} // namespace

// Qt Test runs the private slots as tests and feeds each one the rows of the slot with the same
// name and the suffix _data. Besides m_position, tests also touch the process-wide log and local
// time zone, so a test that depends on those clears or restores them itself.
class TestPlacesBloc : public QObject {
    Q_OBJECT

    // How the next device lookup ends.
    QString m_position = QStringLiteral("reading");

    // Returns a lambda that is itself the coroutine, so each call starts a new lookup that follows
    // the m_position of that moment.
    PlacesBloc::PositionSource scriptedPosition() {
        return [this]() -> QCoro::Task<LocationReading> {
            // Copied into the coroutine frame before the wait. After it neither the closure nor
            // the test object is touched, so the lookup can finish when the container holding the
            // lambda is gone, and a later change of m_position affects the next lookup only.
            const QString mode = m_position;
            // 5000 ms is a hundred times the 50 ms the tests hand to PlacesBloc, so "never" plays
            // a device that does not answer in time. The other modes wait 1 ms so that they
            // suspend too and do not end inside the call.
            co_await waitMs(mode == QLatin1String("never") ? 5000 : 1);
            // The two permission exceptions are expected to end as different states, denied and
            // deniedForever. A plain Failure is no refusal: failedLookups() expects granted after
            // it.
            if (mode == QLatin1String("denied"))
                throw GeolocationPermissionDeniedException();
            if (mode == QLatin1String("deniedForever"))
                throw GeolocationPermissionDeniedForeverException();
            if (mode == QLatin1String("failure"))
                throw Failure(QStringLiteral("the location service broke"));
            // Ends the lookup normally, without an exception, but with nothing to search a city
            // by.
            if (mode == QLatin1String("no coordinates"))
                co_return LocationReading{};
            co_return LocationReading{51.5, -0.12};
        };
    }

    // A loaded container over `storage` whose first device lookup has ended.
    std::unique_ptr<PlacesBloc>
    loaded(std::shared_ptr<PlaceStorageRepository> storage,
           std::shared_ptr<LocationsRepository> locations = std::make_shared<FakeLocations>()) {
        // The repository has to be set before the load event, because loading starts the first
        // lookup and that needs a city search. The short limit keeps the "never" mode from slowing
        // the tests.
        auto bloc = std::make_unique<PlacesBloc>(storage, scriptedPosition(), 50ms);
        bloc->setLocationsRepository(locations);
        bloc->add(PlacesBlocEventLoad{});
        // QTRY_VERIFY returns without a value when it fails, which a function returning a pointer
        // does not allow, so it sits in a lambda called at once. A timeout is recorded as a
        // failure, but only the lambda is left and the caller still gets the container.
        [&] { QTRY_VERIFY(bloc->isLoaded() && !bloc->state().isUserLocationLoading); }();
        return bloc;
    }

private Q_SLOTS:
    // Qt Test calls this before each test and each data row, so a mode set by one does not carry
    // over to the next.
    void init() { m_position = QStringLiteral("reading"); }

    // newIndex names a gap in the list as it is before the move, from 0 up to the list's size. The
    // place is taken out first, so a target behind its old position shrinks by one. Create and
    // delete ignore the column.
    void listChanges_data() {
        QTest::addColumn<QStringList>("initial");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<QStringList>("expected");
        const QStringList abcd{"A", "B", "C", "D"};
        QTest::newRow("create appends") << abcd << "create"
                                        << "E" << 0 << QStringList{"A", "B", "C", "D", "E"};
        // Found by two searches, the same city has two ids and is listed twice.
        QTest::newRow("create the same city twice")
            << QStringList{"London___1"} << "create"
            << "London___2" << 0 << QStringList{"London___1", "London___2"};
        QTest::newRow("delete") << abcd << "delete"
                                << "B" << 0 << QStringList{"A", "C", "D"};
        // The id decides which copy goes, so the other London stays.
        QTest::newRow("delete one of two copies")
            << QStringList{"London___1", "London___2"} << "delete"
            << "London___1" << 0 << QStringList{"London___2"};
        // A leaves index 0, giving B, C, D. The target 3 becomes 2, so A lands between C and D.
        QTest::newRow("move A to 3") << abcd << "move"
                                     << "A" << 3 << QStringList{"B", "C", "A", "D"};
        // The target lies before the old position, so nothing shifts and 0 is used as it is.
        QTest::newRow("move D to 0") << abcd << "move"
                                     << "D" << 0 << QStringList{"D", "A", "B", "C"};
        // B sits at index 1, so gap 2 is the one right behind it. Taken out and put back at 1, it
        // leaves the order unchanged.
        QTest::newRow("move B onto itself") << abcd << "move"
                                            << "B" << 2 << abcd;
        // One step down needs the old index plus two: A goes from 0 to gap 2, which becomes 1 once
        // A is out. Gap 1 would leave it where it was.
        QTest::newRow("one step down") << abcd << "move"
                                       << "A" << 2 << QStringList{"B", "A", "C", "D"};
        QTest::newRow("one step up") << abcd << "move"
                                     << "C" << 1 << QStringList{"A", "C", "B", "D"};
        // 4 is the size of the list and the largest valid gap. After the removal it becomes 3, the
        // end of B, C, D.
        QTest::newRow("to the end") << abcd << "move"
                                    << "A" << 4 << QStringList{"B", "C", "D", "A"};
    }
    void listChanges() {
        QFETCH(QStringList, initial);
        QFETCH(QString, action);
        QFETCH(QString, id);
        QFETCH(int, newIndex);
        QFETCH(QStringList, expected);
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf(initial);
        auto bloc = loaded(storage);
        // Counted after loading, so that only the write made by the action below is compared.
        const qsizetype savesBefore = storage->saves.size();

        // place(id) builds a new object each time, so delete and move have to find the listed
        // place by its value and not by identity.
        if (action == QLatin1String("create"))
            bloc->add(PlacesBlocEventCreate{place(id)});
        else if (action == QLatin1String("delete"))
            bloc->add(PlacesBlocEventDelete{place(id)});
        else
            bloc->add(PlacesBlocEventMove{place(id), newIndex});

        // Checked straight after add(): a list event changes the state before the call returns,
        // and the fake store finishes its write without suspending.
        QCOMPARE(ids(bloc->state().places), expected);
        // Every change is stored, even one that leaves the order as it was.
        QCOMPARE(storage->saves.size(), savesBefore + 1);
        QCOMPARE(ids(storage->stored), expected);
    }

    // The same hit chosen twice (a double click) carries one id: the second create changes and
    // stores nothing and tells the screen which card to show.
    void creatingAListedIdAddsNothing() {
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf({"A", "B"});
        auto bloc = loaded(storage);
        QSignalSpy listed(bloc.get(), &PlacesBloc::alreadyListed);
        // Comparing the pointers shows that no new state object was published at all, which is
        // stricter than comparing the lists.
        const auto before = bloc->statePtr();
        const qsizetype savesBefore = storage->saves.size();
        bloc->add(PlacesBlocEventCreate{place("B")});
        QCOMPARE(bloc->statePtr(), before);
        QCOMPARE(storage->saves.size(), savesBefore);
        QCOMPARE(listed.size(), 1);
        // The signal's argument is the id of the card already in the list.
        QCOMPARE(listed.first().first().toString(), QStringLiteral("B"));
    }

    // A list stored with one id twice (by an older build) loads whole; the later copy gets a
    // fresh id, so deleting it leaves the first, and the stored list stays readable.
    void storedDuplicateIdsAreToldApart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        // The stored form of a place is the JSON text of its map, one string for each list entry.
        const auto text = [](const QString &id, const QString &zone) {
            return QString::fromStdString(place(id, zone).toMap().dump());
        };
        // The temporary QSettings writes the file when it is destroyed at the end of this
        // statement, before the repository below opens it.
        QSettings(path, QSettings::IniFormat)
            .setValue(PlaceLocalStorageRepository::kPlacesKey,
                      QStringList{text("London___1", "Europe/London"), text("B", "Asia/Tokyo"),
                                  text("London___1", "Asia/Kathmandu")});
        auto storage = std::make_shared<PlaceLocalStorageRepository>(
            std::make_unique<QSettings>(path, QSettings::IniFormat));
        auto bloc = loaded(storage);
        const QList<PlaceEntity> places = bloc->state().places;
        QCOMPARE(places.size(), 3);
        QCOMPARE(places[0].id, QStringLiteral("London___1"));
        // The order is kept. The different zones tell the copies apart, so this shows that the
        // third entry is still the Kathmandu one.
        QCOMPARE(places[2].timezone.location(), QStringLiteral("Asia/Kathmandu"));
        QVERIFY(places[2].id.startsWith(QStringLiteral("London___")));
        // The fresh id keeps the part up to and including the underscores and gets a new ending,
        // so its length is 9 plus kIdSuffixLength.
        QCOMPARE(places[2].id.size(), QStringLiteral("London___").size() + kIdSuffixLength);

        // With two equal ids this call could not tell which copy is meant.
        bloc->deletePlace(places[2].id);
        QCOMPARE(ids(bloc->state().places), (QStringList{"London___1", "B"}));
        QCOMPARE(bloc->state().places[0].timezone.location(), QStringLiteral("Europe/London"));
        // A second repository over the same file reads back what the container wrote after the
        // deletion.
        PlaceLocalStorageRepository again(std::make_unique<QSettings>(path, QSettings::IniFormat));
        auto reread = again.getPlaces();
        // waitFor() runs the event loop until the task has ended and then returns its value, which
        // lets a plain function read the result.
        const QList<PlaceEntity> stored = QCoro::waitFor(std::move(reread));
        QCOMPARE(ids(stored), (QStringList{"London___1", "B"}));
    }

    // With three places the valid gaps are 0 to 3, so 5 and -1 are out of range. X fails although
    // its index is valid, because there is nothing to move.
    void badMovesChangeNothing_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("newIndex");
        QTest::newRow("place not in the list") << "X" << 1;
        QTest::newRow("past the end") << "A" << 5;
        QTest::newRow("negative") << "B" << -1;
    }
    void badMovesChangeNothing() {
        QFETCH(QString, id);
        QFETCH(int, newIndex);
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf({"A", "B", "C"});
        auto bloc = loaded(storage);
        const auto before = bloc->statePtr();
        const qsizetype savesBefore = storage->saves.size();
        bloc->add(PlacesBlocEventMove{place(id), newIndex});
        // Differs from moving a place onto itself in listChanges(), which counts as a change and
        // is stored. A rejected move publishes no state and writes nothing.
        QCOMPARE(bloc->statePtr(), before);
        QCOMPARE(storage->saves.size(), savesBefore);
    }

    void nothingIsWrittenBeforeTheStoredListIsRead() {
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf({"A", "B"});
        // Long enough for the create event below to arrive while the read is still waiting.
        storage->readDelayMs = 30;
        PlacesBloc bloc(storage, scriptedPosition(), 50ms);
        bloc.setLocationsRepository(std::make_shared<FakeLocations>());
        bloc.add(PlacesBlocEventLoad{});
        bloc.add(PlacesBlocEventCreate{place("early")});
        // Until the read ends, the early place is shown alone, but that partial list must not
        // reach the store.
        QCOMPARE(ids(bloc.state().places), QStringList{"early"});
        QVERIFY(storage->saves.isEmpty());
        QCOMPARE(ids(storage->stored), (QStringList{"A", "B"}));

        // The early change lands on top of the stored list, never in place of it.
        QTRY_VERIFY(bloc.isLoaded());
        QCOMPARE(ids(bloc.state().places), (QStringList{"A", "B", "early"}));
        QTRY_VERIFY(!bloc.state().isUserLocationLoading);
        // Without this check the loop below would also pass if nothing had been written.
        QVERIFY(!storage->saves.isEmpty());
        // A save of "early" alone at any moment would have lost A and B.
        for (const auto &saved : storage->saves)
            QCOMPARE(ids(saved), (QStringList{"A", "B", "early"}));
    }

    // The stored list (and place) read alone, at once and without the device lookup or the
    // zone check; the full load after it starts those and reads nothing again.
    void storedListIsReadFirstAndOnce() {
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf({"A", "B"});
        storage->current = place("Home");
        int lookups = 0;
        // Counts the lookups and passes them on. The lambda from scriptedPosition() is a temporary
        // that is gone once the call returns; the task can go on because it copied its mode first.
        const PlacesBloc::PositionSource counted = [this, &lookups] {
            ++lookups;
            return scriptedPosition()();
        };
        PlacesBloc bloc(storage, counted, 50ms);
        bloc.setLocationsRepository(std::make_shared<FakeLocations>());
        bloc.setSystemZoneSource([] { return QStringLiteral("Europe/Berlin"); });
        // The fake store reads without suspending here, so the result can be checked without
        // running the event loop.
        bloc.readStored();
        QVERIFY(bloc.isLoaded());
        QCOMPARE(ids(bloc.state().places), (QStringList{"A", "B"}));
        QCOMPARE(bloc.state().currentUserPlace->id, QStringLiteral("Home"));
        QCOMPARE(lookups, 0);
        // The zone source is already set, but only load() asks it.
        QVERIFY(bloc.state().systemZone.isEmpty());

        // If load() read the list again, this entry would appear in the comparison at the end.
        storage->stored = placesOf({"changed meanwhile"});
        bloc.load();
        QCOMPARE(bloc.state().systemZone, QStringLiteral("Europe/Berlin"));
        QTRY_VERIFY(!bloc.state().isUserLocationLoading);
        QCOMPARE(lookups, 1);
        QCOMPARE(ids(bloc.state().places), (QStringList{"A", "B"}));
    }

    // Changes made while the stored list cannot be read are kept, the read is retried, and
    // once it succeeds they are applied to the stored list and written; nothing is written
    // over the unread list meanwhile.
    void changesWhileTheListIsUnreadAreKeptAndStoredLater() {
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf({"A", "B"});
        storage->failRead = true;
        PlacesBloc bloc(storage, scriptedPosition(), 50ms);
        // Short enough that several retries fit into the 60 ms wait below.
        bloc.setReadRetryDelay(20ms);
        bloc.setLocationsRepository(std::make_shared<FakeLocations>());
        bloc.add(PlacesBlocEventLoad{});
        // Does not wait for isLoaded(), which stays false while reads fail. The device lookup does
        // not depend on the list and ends all the same.
        QTRY_VERIFY(!bloc.state().isUserLocationLoading && bloc.state().currentUserPlace);
        // Step by step the shown list becomes C, then C D, then D C, then D C E, then D E.
        bloc.add(PlacesBlocEventCreate{place("C")});
        bloc.add(PlacesBlocEventCreate{place("D")});
        bloc.add(PlacesBlocEventMove{place("D"), 0});
        bloc.add(PlacesBlocEventCreate{place("E")});
        bloc.add(PlacesBlocEventDelete{place("C")});
        QCOMPARE(ids(bloc.state().places), (QStringList{"D", "E"}));
        QVERIFY(!bloc.isLoaded());
        QTest::qWait(60); // a few failed retries
        QVERIFY(!bloc.isLoaded());
        QVERIFY(storage->saves.isEmpty());
        QCOMPARE(ids(storage->stored), (QStringList{"A", "B"}));
        // The device's place is its own entry and is still kept.
        QCOMPARE(storage->current->id, QStringLiteral("device___x"));

        // The next retry succeeds, without any new event from the test.
        storage->failRead = false;
        QTRY_VERIFY(bloc.isLoaded());
        // The places still unsaved, D and E, follow the stored ones in their shown order. D's move
        // to 0 counted only among the unsaved places: replaying the events on the stored list
        // would have given D, A, B, E.
        QCOMPARE(ids(bloc.state().places), (QStringList{"A", "B", "D", "E"}));
        QCOMPARE(ids(storage->stored), (QStringList{"A", "B", "D", "E"}));
        for (const auto &saved : storage->saves)
            QCOMPARE(ids(saved), (QStringList{"A", "B", "D", "E"}));
        // Once the list is loaded, a change is written at once again.
        bloc.add(PlacesBlocEventMove{place("E"), 0});
        QCOMPARE(ids(storage->stored), (QStringList{"E", "A", "B", "D"}));
    }

    void changesThatCouldNeverBeStoredAreReported() {
        auto storage = std::make_shared<FakeStorage>();
        storage->failRead = true;
        // The log is shared by the whole process, so entries from earlier tests could otherwise
        // satisfy the search below.
        Log::instance().clear();
        {
            // Destroyed at the end of this block while its one change is still unwritten. The log
            // is searched only after that.
            PlacesBloc bloc(storage, scriptedPosition(), 50ms);
            bloc.setLocationsRepository(std::make_shared<FakeLocations>());
            bloc.add(PlacesBlocEventLoad{});
            bloc.add(PlacesBlocEventCreate{place("C")});
            QTRY_VERIFY(!bloc.state().isUserLocationLoading);
        }
        QVERIFY(storage->saves.isEmpty());
        const auto &entries = Log::instance().entries();
        QVERIFY(std::any_of(entries.begin(), entries.end(), [](const LogEntry &entry) {
            return entry.level == LogLevel::Error &&
                   entry.message.contains(QLatin1String("1 place change(s) could not be stored"));
        }));
    }

    void damagedStoredPlaceSurvivesARestart() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("prefs.ini"));
        // JSON that breaks off before the value of "name", so it cannot be parsed.
        const QString damaged = QStringLiteral(R"({"id":"broken","name":)");
        const auto text = [](const QString &id) {
            return QString::fromStdString(place(id).toMap().dump());
        };
        QSettings(path, QSettings::IniFormat)
            .setValue(PlaceLocalStorageRepository::kPlacesKey,
                      QStringList{text("A"), damaged, text("B")});
        // Each call opens the same file with a new repository, which plays a restart of the
        // program.
        const auto storageAt = [&path] {
            return std::make_shared<PlaceLocalStorageRepository>(
                std::make_unique<QSettings>(path, QSettings::IniFormat));
        };

        {
            auto bloc = loaded(storageAt());
            QCOMPARE(ids(bloc->state().places), (QStringList{"A", "B"}));
            // Adding a place rewrites the whole list, the moment at which an entry skipped on
            // reading could be lost.
            bloc->add(PlacesBlocEventCreate{place("C")});
        }
        auto bloc = loaded(storageAt());
        QCOMPARE(ids(bloc->state().places), (QStringList{"A", "B", "C"}));
        QSettings settings(path, QSettings::IniFormat);
        // The unreadable text is kept unchanged under a key of its own, and only once although the
        // file was loaded twice.
        QCOMPARE(settings.value(PlaceLocalStorageRepository::kDamagedPlacesKey).toStringList(),
                 QStringList{damaged});
        // A, B and C: the damaged entry is no longer among the places.
        QCOMPARE(settings.value(PlaceLocalStorageRepository::kPlacesKey).toStringList().size(), 3);
    }

    void freshInstallFindsAndStoresTheDevicesPlace() {
        auto storage = std::make_shared<FakeStorage>();
        auto bloc = loaded(storage);
        QVERIFY(bloc->state().places.isEmpty());
        QCOMPARE(bloc->state().permission, LocationPermission::granted);
        QCOMPARE(bloc->state().currentUserPlace->id, QStringLiteral("device___x"));
        QCOMPARE(storage->current->id, QStringLiteral("device___x"));
        QCOMPARE(bloc->permissionName(), QStringLiteral("granted"));
        // The title shown on screen comes from the hit of the fake search and not from its id.
        QCOMPARE(bloc->currentUserPlaceForQml().value("title").toString(),
                 QStringLiteral("Device City"));
    }

    // Each row describes a second lookup, made after a first one that succeeded. noCity empties
    // the search result and noClient takes the search away.
    void failedLookups_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("noCity");
        QTest::addColumn<bool>("noClient");
        QTest::addColumn<LocationPermission>("permission");
        QTest::newRow("user declines") << "denied" << false << false << LocationPermission::denied;
        QTest::newRow("service stays off")
            << "deniedForever" << false << false << LocationPermission::deniedForever;
        // No answer within the limit counts the same as a service that stays off.
        QTest::newRow("no position in time")
            << "never" << false << false << LocationPermission::deniedForever;
        // From here on the position was not refused, so the permission stays granted although no
        // new place is found.
        QTest::newRow("location service fails")
            << "failure" << false << false << LocationPermission::granted;
        QTest::newRow("reading without coordinates")
            << "no coordinates" << false << false << LocationPermission::granted;
        QTest::newRow("no city at the point")
            << "reading" << true << false << LocationPermission::granted;
        QTest::newRow("no place search yet")
            << "reading" << false << true << LocationPermission::granted;
    }
    void failedLookups() {
        QFETCH(QString, position);
        QFETCH(bool, noCity);
        QFETCH(bool, noClient);
        QFETCH(LocationPermission, permission);
        auto storage = std::make_shared<FakeStorage>();
        auto locations = std::make_shared<FakeLocations>();
        auto bloc = loaded(storage, locations);
        QCOMPARE(bloc->state().permission, LocationPermission::granted);

        // Takes effect with the next lookup, since the first has already ended with a reading.
        m_position = position;
        // The container shares this object, so its next search returns the emptied list.
        if (noCity)
            locations->atPoint.clear();
        if (noClient)
            bloc->setLocationsRepository(nullptr);
        bloc->add(PlacesBlocEventGetUserLocation{});
        // The flag is set before add() returns. Without this check the wait below could pass
        // before any lookup had begun.
        QVERIFY(bloc->state().isUserLocationLoading);
        QTRY_VERIFY(!bloc->state().isUserLocationLoading);
        QCOMPARE(bloc->state().permission, permission);
        // The place found before stays shown.
        QCOMPARE(bloc->state().currentUserPlace->id, QStringLiteral("device___x"));
    }

    void storedCurrentPlaceIsShownWhenTheUserDeclines() {
        auto storage = std::make_shared<FakeStorage>();
        storage->current = place("stored");
        // Set before loaded(), because that starts the first lookup.
        m_position = QStringLiteral("denied");
        auto bloc = loaded(storage);
        QCOMPARE(bloc->state().permission, LocationPermission::denied);
        QCOMPARE(bloc->state().currentUserPlace->id, QStringLiteral("stored"));
    }

    // The file names select the replies the local server gives for the city and for the zone. An
    // empty reverse column means that no server answers.
    void lookupThroughGoogle_data() {
        QTest::addColumn<QString>("reverse");
        QTest::addColumn<int>("reverseStatus");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("found"); // empty: the lookup fails
        QTest::newRow("found") << "geocode_reverse_central_london.json" << 200
                               << "timezone_london_summer.json"
                               << "London";
        // An error reported in the body has to fail the lookup even though the HTTP status is 200.
        QTest::newRow("denied key")
            << "geocode_request_denied_invalid_key.json" << 200 << "timezone_london_summer.json"
            << "";
        QTest::newRow("server error")
            << "geocode_reverse_central_london.json" << 500 << "timezone_london_summer.json"
            << "";
        // A city alone is not enough: without its zone no place is made, and the stored one stays.
        QTest::newRow("zone denied")
            << "geocode_reverse_central_london.json" << 200 << "timezone_request_denied.json"
            << "";
        QTest::newRow("no city there")
            << "geocode_reverse_remote_country_only.json" << 200 << "timezone_london_summer.json"
            << "";
        QTest::newRow("connection refused") << "" << 0 << ""
                                            << "";
    }
    void lookupThroughGoogle() {
        QFETCH(QString, reverse);
        QFETCH(int, reverseStatus);
        QFETCH(QString, zone);
        QFETCH(QString, found);
        test::FakeGoogle google;
        QString host = google.host();
        if (reverse.isEmpty()) {
            google.server.disconnect();
            // Normally nothing listens on port 1, so the connection is refused quickly and no
            // timeout has to pass.
            host = QStringLiteral("http://127.0.0.1:1");
        } else {
            google.servePath(QStringLiteral("/maps/api/geocode/json"), reverse, reverseStatus);
            google.servePath(QStringLiteral("/maps/api/timezone/json"), zone);
        }
        auto storage = std::make_shared<FakeStorage>();
        storage->stored = placesOf({"A"});
        // Has a name no reply contains, so a failed lookup can be recognised by this place still
        // being there.
        storage->current = place("stored");
        auto bloc =
            loaded(storage, std::make_shared<GoogleLocationsRepository>(
                                QStringLiteral("KEY"), QLocale(QStringLiteral("en")), host));
        const QString expected = found.isEmpty() ? QStringLiteral("stored") : found;
        // The name is an optional, so the expected text is wrapped to give both sides of the
        // comparison the same type.
        QCOMPARE(bloc->state().currentUserPlace->name, std::optional<QString>(expected));
        QCOMPARE(storage->current->name, std::optional<QString>(expected));
        // The device did report a position in the failing rows, yet the state ends as denied.
        // failedLookups() expects granted after an empty search, but there a successful lookup
        // came first.
        QCOMPARE(bloc->state().permission,
                 found.isEmpty() ? LocationPermission::denied : LocationPermission::granted);
        // A lookup changes the user's own place only, never the list.
        QCOMPARE(ids(storage->stored), QStringList{"A"});
        if (!found.isEmpty())
            QCOMPARE(storage->current->timezone.location(), QStringLiteral("Europe/London"));
    }

    void aLookupOutlivingItsContainerChangesNothing_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("duringSearch");
        QTest::newRow("position found") << "reading" << false;
        QTest::newRow("location service fails") << "failure" << false;
        QTest::newRow("user declines") << "denied" << false;
        QTest::newRow("no answer past the limit") << "never" << false;
        QTest::newRow("gone during the city search") << "reading" << true;
    }
    void aLookupOutlivingItsContainerChangesNothing() {
        QFETCH(QString, position);
        QFETCH(bool, duringSearch);
        m_position = position;
        auto storage = std::make_shared<FakeStorage>();
        auto locations = std::make_shared<FakeLocations>();
        // Leaves enough time to notice the running search and destroy the container inside it.
        locations->searchDelayMs = 40;
        {
            PlacesBloc bloc(storage, scriptedPosition(), 50ms);
            bloc.setLocationsRepository(locations);
            bloc.add(PlacesBlocEventGetUserLocation{});
            // Without this wait the block ends right after the event, while the scripted position
            // is still pending.
            if (duringSearch)
                QTRY_VERIFY(locations->searching);
        }
        // Outlasts the 1 ms position, the 40 ms search and the 50 ms limit, so a late continuation
        // would have had time to write something.
        QTest::qWait(120);
        // The search ran to its end although the container that asked for it was gone, so its
        // continuation had a chance to do harm.
        if (duringSearch)
            QVERIFY(!locations->searching);
        QVERIFY(!storage->current);
        QVERIFY(storage->saves.isEmpty());
    }

    // The device's place from a replayed receiver log through the offline city database.
    void findsLondonFromAReplayedPosition() {
        // Hands over a function that makes the replayed source, and not a finished source, so the
        // platform decides when the replay is created.
        auto platform = std::make_shared<QtLocationPlatform>(
            [] { return test::nmeaReplay(test::londonNmea()); }, 5s);
        auto storage = std::make_shared<FakeStorage>();
        // The lambda holds the platform by shared pointer and keeps it alive as long as the
        // container. The 50 ms limit of the other tests is left out, so the container's default
        // applies.
        PlacesBloc bloc(storage, [platform] { return determinePosition(platform); });
        bloc.setLocationsRepository(std::make_shared<GeonamesLocationsRepository>());
        bloc.add(PlacesBlocEventLoad{});
        // The replay and the offline database need more time than the fakes, so the wait is longer
        // than the five seconds Qt Test allows by default.
        QTRY_VERIFY_WITH_TIMEOUT(bloc.isLoaded() && !bloc.state().isUserLocationLoading, 15000);
        QCOMPARE(bloc.state().permission, LocationPermission::granted);
        QCOMPARE(bloc.state().currentUserPlace->name, std::optional<QString>("London"));
        QCOMPARE(bloc.state().currentUserPlace->timezone.location(),
                 QStringLiteral("Europe/London"));
        QCOMPARE(storage->current->name, std::optional<QString>("London"));
    }

    // Where the platform has no permission dialogue, a lookup that ends without a place leaves
    // the header with the city of the system's zone; where it has one, the header keeps the
    // lookup's own state (and shows nothing as the place).
    void systemZoneStandsIn_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<bool>("permissionFlow");
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("no service") << "deniedForever" << false << "Asia/Tokyo"
                                    << "Tokyo";
        QTest::newRow("refused") << "denied" << false << "America/Los_Angeles"
                                 << "Los Angeles";
        QTest::newRow("service fails") << "failure" << false << "Europe/Berlin"
                                       << "Berlin";
        QTest::newRow("no answer in time") << "never" << false << "Asia/Tokyo"
                                           << "Tokyo";
        // With no city to name, the last part of the zone name is shown: "Etc/UTC" gives "UTC".
        QTest::newRow("zone named after no city") << "deniedForever" << false << "Etc/UTC"
                                                  << "UTC";
        // A place found by this run's lookup is shown even though it lies in London's zone and the
        // system is in Tokyo's.
        QTest::newRow("found: the device's place") << "reading" << false << "Asia/Tokyo"
                                                   << "Device City";
        QTest::newRow("with a permission dialogue") << "deniedForever" << true << "Asia/Tokyo"
                                                    << "";
    }
    void systemZoneStandsIn() {
        QFETCH(QString, position);
        QFETCH(bool, permissionFlow);
        QFETCH(QString, zone);
        QFETCH(QString, shown);
        m_position = position;
        auto storage = std::make_shared<FakeStorage>();
        auto locations = std::make_shared<ZoneLocations>();
        PlacesBloc bloc(storage, scriptedPosition(), 50ms);
        // All three settings come before the load event, which reads the zone and starts the
        // lookup.
        bloc.setPermissionFlow(permissionFlow);
        bloc.setSystemZoneSource([zone] { return zone; });
        bloc.setLocationsRepository(locations);
        bloc.add(PlacesBlocEventLoad{});
        QTRY_VERIFY(bloc.isLoaded() && !bloc.state().isUserLocationLoading);
        // Waited for on its own, since the city of the zone comes from an asynchronous call
        // separate from the position lookup.
        QTRY_COMPARE(bloc.currentUserPlaceForQml().value("name").toString(), shown);
        // The zone is recorded in every row, also where its city is not what is shown.
        QCOMPARE(bloc.state().systemZone, zone);
        if (!shown.isEmpty())
            QVERIFY(!bloc.currentUserPlaceForQml().value("timezone").toString().isEmpty());
        // Never stored as the device's place: it is only the zone's.
        QCOMPARE(storage->current.has_value(), position == QLatin1String("reading"));
    }

    // A device place stored earlier still shows when it lies in the system's zone; one from
    // another zone (the user has travelled) gives way to the zone's city.
    void storedPlaceAgainstSystemZone_data() {
        // The name is the same in both rows, so only the stored zone can decide which place is
        // shown.
        QTest::addColumn<QString>("storedZone");
        QTest::addColumn<QString>("shown");
        QTest::newRow("same zone") << "Asia/Tokyo"
                                   << "Shibuya";
        QTest::newRow("another zone") << "Europe/London"
                                      << "Tokyo";
    }
    void storedPlaceAgainstSystemZone() {
        QFETCH(QString, storedZone);
        QFETCH(QString, shown);
        m_position = QStringLiteral("deniedForever");
        auto storage = std::make_shared<FakeStorage>();
        storage->current = place(QStringLiteral("Shibuya"), storedZone);
        PlacesBloc bloc(storage, scriptedPosition(), 50ms);
        bloc.setSystemZoneSource([] { return QStringLiteral("Asia/Tokyo"); });
        bloc.setLocationsRepository(std::make_shared<ZoneLocations>());
        bloc.add(PlacesBlocEventLoad{});
        QTRY_VERIFY(bloc.isLoaded() && !bloc.state().isUserLocationLoading);
        QTRY_COMPARE(bloc.currentUserPlaceForQml().value("name").toString(), shown);
        // Giving way to the zone's city affects the display only; the stored place stays for a
        // later run.
        QCOMPARE(storage->current->name, std::optional<QString>("Shibuya"));
    }

    // The system's zone is read again on every tick: a change shows at once, also in the zone
    // the clocks take as the device's own.
    void followsASystemZoneChange() {
        // The local zone is shared by the whole process and changes during this test, so it is
        // remembered here and put back at the end.
        const QTimeZone before = localTimeZone();
        m_position = QStringLiteral("deniedForever");
        auto storage = std::make_shared<FakeStorage>();
        // Shared with the source lambda, so the test can change the system's zone while the
        // container is running.
        auto zone = std::make_shared<QString>(QStringLiteral("Asia/Tokyo"));
        PlacesBloc bloc(storage, scriptedPosition(), 50ms);
        // The second argument is the time between two readings of the zone, kept short so that a
        // change is seen quickly.
        bloc.setSystemZoneSource([zone] { return *zone; }, 20ms);
        bloc.setLocationsRepository(std::make_shared<ZoneLocations>());
        bloc.add(PlacesBlocEventLoad{});
        QTRY_COMPARE(bloc.currentUserPlaceForQml().value("name").toString(),
                     QStringLiteral("Tokyo"));
        *zone = QStringLiteral("America/Argentina/Buenos_Aires");
        QTRY_COMPARE(bloc.currentUserPlaceForQml().value("name").toString(),
                     QStringLiteral("Buenos Aires"));
        QCOMPARE(bloc.currentUserPlaceForQml().value("timezone").toString(), *zone);
        QCOMPARE(QString::fromUtf8(localTimeZone().id()), *zone);
        // A zone the system names wrongly (empty) changes nothing.
        *zone = QString();
        // About three ticks of 20 ms, enough for the empty zone to have been read.
        QTest::qWait(60);
        QCOMPARE(bloc.currentUserPlaceForQml().value("name").toString(),
                 QStringLiteral("Buenos Aires"));
        setLocalTimeZone(before);
    }

    // The place the user sets wins over the device's and the zone's, is stored and read back
    // by the next run, and "Use my location" clears it (in the store too).
    void chosenPlaceWinsUntilCleared() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("places.ini"));
        const auto store = [&] {
            return std::make_shared<PlaceLocalStorageRepository>(
                std::make_unique<QSettings>(file, QSettings::IniFormat));
        };
        // Like loaded(), but with a system zone and a search that can name that zone's city, so
        // that chosen, device and zone places compete.
        const auto start = [&](std::shared_ptr<PlaceStorageRepository> storage) {
            auto bloc = std::make_unique<PlacesBloc>(storage, scriptedPosition(), 50ms);
            bloc->setSystemZoneSource([] { return QStringLiteral("Asia/Tokyo"); });
            bloc->setLocationsRepository(std::make_shared<ZoneLocations>());
            bloc->add(PlacesBlocEventLoad{});
            [&] { QTRY_VERIFY(bloc->isLoaded() && !bloc->state().isUserLocationLoading); }();
            return bloc;
        };
        // Reads the place after the container has decided between the three, which is what the
        // screen gets.
        const auto shown = [](const PlacesBloc &bloc) {
            return bloc.currentUserPlaceForQml().value("name").toString();
        };
        {
            auto bloc = start(store());
            // Found by this run's lookup, the device's place wins over the zone's city although
            // its zone is London's and the system's is Tokyo's.
            QCOMPARE(shown(*bloc), QStringLiteral("Device City"));
            QVERIFY(!bloc->isUserPlaceChosen());
            bloc->add(PlacesBlocEventSetUserPlace{
                place(QStringLiteral("Paris"), QStringLiteral("Europe/Paris"))});
            QCOMPARE(shown(*bloc), QStringLiteral("Paris"));
            QVERIFY(bloc->isUserPlaceChosen());
        }
        {
            // The next run: the device's place is found again, the user's own still wins.
            auto bloc = start(store());
            QCOMPARE(bloc->state().permission, LocationPermission::granted);
            QCOMPARE(shown(*bloc), QStringLiteral("Paris"));
            QCOMPARE(bloc->currentUserPlaceForQml().value("timezone").toString(),
                     QStringLiteral("Europe/Paris"));
            // Makes the lookup that useDeviceLocation() starts fail. Otherwise the device's place
            // would be found again and shown.
            m_position = QStringLiteral("deniedForever");
            bloc->useDeviceLocation();
            // The choice is cleared at once and does not wait for the lookup to end.
            QVERIFY(!bloc->isUserPlaceChosen());
            QTRY_VERIFY(!bloc->state().isUserLocationLoading);
            // The device place found earlier lies in another zone: the zone's city shows.
            QCOMPARE(shown(*bloc), QStringLiteral("Tokyo"));
        }
        QSettings settings(file, QSettings::IniFormat);
        // The entry is removed and not just emptied, while the device's place keeps its own entry.
        QVERIFY(!settings.contains(PlaceLocalStorageRepository::kChosenUserPlaceKey));
        QVERIFY(settings.contains(PlaceLocalStorageRepository::kCurrentUserPlaceKey));
        // The lookup still fails in this run, so the stored device place from London's zone again
        // gives way to the city of the system's zone.
        auto bloc = start(store());
        QVERIFY(!bloc->isUserPlaceChosen());
        QCOMPARE(shown(*bloc), QStringLiteral("Tokyo"));
    }

    // A stored choice that cannot be read is not shown, and is not written over until the user
    // sets a place again.
    void damagedChoiceIsKept() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("places.ini"));
        {
            // The block ends before the repository opens the file, so the value has been written
            // by then.
            QSettings settings(file, QSettings::IniFormat);
            // The object is never closed, so the text cannot be parsed as JSON.
            settings.setValue(PlaceLocalStorageRepository::kChosenUserPlaceKey,
                              QStringLiteral("{\"id\": 5"));
        }
        m_position = QStringLiteral("deniedForever");
        auto storage = std::make_shared<PlaceLocalStorageRepository>(
            std::make_unique<QSettings>(file, QSettings::IniFormat));
        PlacesBloc bloc(storage, scriptedPosition(), 50ms);
        bloc.setSystemZoneSource([] { return QStringLiteral("Asia/Tokyo"); });
        bloc.setLocationsRepository(std::make_shared<ZoneLocations>());
        bloc.add(PlacesBlocEventLoad{});
        QTRY_VERIFY(bloc.isLoaded() && !bloc.state().isUserLocationLoading);
        QVERIFY(!bloc.isUserPlaceChosen());
        QTRY_COMPARE(bloc.currentUserPlaceForQml().value("name").toString(),
                     QStringLiteral("Tokyo"));
        QSettings settings(file, QSettings::IniFormat);
        // Loading, failing to find the device and showing the zone's city leave the unreadable
        // text exactly as it was.
        QCOMPARE(settings.value(PlaceLocalStorageRepository::kChosenUserPlaceKey).toString(),
                 QStringLiteral("{\"id\": 5"));
    }
};

// Creates a QCoreApplication, which gives the timers and coroutines their event loop without
// needing a display. The moc output is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_GUILESS_MAIN(TestPlacesBloc)
#include "test_places_bloc.moc"
