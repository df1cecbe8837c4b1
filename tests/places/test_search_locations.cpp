// The place search screen's state: debounce, one search at a time in order, errors, and adding
// a chosen hit through the places state.
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/domain/time/shown_offset.h"
#include "features/places/ui/qml/search_locations_controller.h"
#include "shared/errors/failure.h"

#include <QSignalSpy>
#include <QtTest>
#include <qcoro/qcorosignal.h>

using namespace hourlune;
using namespace std::chrono_literals;

namespace {

// Storage held in memory. No method suspends, so loading and saving finish within the call. Tests
// fill the list before load() and read it afterwards to see what the bloc saved; the user's own
// place is never kept.
class MemoryStorage final : public PlaceStorageRepository {
public:
    QList<PlaceEntity> stored;
    QCoro::Task<QList<PlaceEntity>> getPlaces() override { co_return QList<PlaceEntity>(stored); }
    QCoro::Task<> savePlaces(QList<PlaceEntity> places) override {
        stored = places;
        co_return;
    }
    QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() override {
        co_return std::nullopt;
    }
    QCoro::Task<> saveCurrentUserPlace(PlaceEntity) override { co_return; }
};

// A client that records every search and answers when told to (or at once).
class ScriptedLocations final : public QObject, public LocationsRepository {
    Q_OBJECT
public:
    QStringList searched;
    // Applies to search() only; get() waits for release() in any case.
    bool holdAnswers = false;
    bool fail = false;
    int gets = 0;
    // Answers by exact search text; a text without an entry gives an empty list, not an error.
    QHash<QString, QList<SearchLocationEntity>> hits;

    // Wakes whatever is waiting at this moment and is not remembered: a release before a request
    // has begun waiting is lost, and that request then hangs. Tests therefore first make sure that
    // the request was made.
    void release() { Q_EMIT released(); }

    QCoro::Task<QList<SearchLocationEntity>> search(QString text) override {
        // Recorded before any wait, so a held search already counts as started.
        searched.append(text);
        if (holdAnswers) {
            auto wait = qCoro(this, &ScriptedLocations::released);
            co_await std::move(wait);
        }
        // Read after the wait, so the outcome of a held search can still be changed before it is
        // released.
        if (fail)
            throw Failure(QStringLiteral("Network is unreachable"));
        co_return hits.value(text);
    }
    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double, double) override {
        co_return {};
    }
    // The candidate is taken by value and lives in the coroutine's frame, so it outlasts the
    // caller during the wait. The zone is the same for every candidate, while id, name, address
    // and location are carried over.
    QCoro::Task<Place> get(SearchLocationEntity candidate) override {
        ++gets;
        auto wait = qCoro(this, &ScriptedLocations::released);
        co_await std::move(wait);
        co_return Place(candidate.id, candidate.address.name, candidate.address,
                        Timezone(QStringLiteral("Asia/Kathmandu")), candidate.location);
    }

Q_SIGNALS:
    void released();
};

// The id derives from the name: "Kathmandu" becomes "Kathmandu___x", which lets a test tell this
// hit from one of the same name with another id.
SearchLocationEntity hit(const QString &name) {
    return {name + QStringLiteral("___x"), {name, QStringLiteral("Somewhere"), {}}, {1, 2}};
}

} // namespace

// Text goes into the controller, which searches through the repository set on the bloc; a chosen
// hit goes back to the bloc, which adds the place and saves it. Each test gets its own set of
// these objects from init(). Results arrive through the event loop, hence the polling QTRY checks;
// a plain QCOMPARE is used where the value must already hold.
class TestSearchLocations : public QObject {
    Q_OBJECT

    std::shared_ptr<MemoryStorage> m_storage;
    std::unique_ptr<PlacesBloc> m_bloc;
    std::shared_ptr<ScriptedLocations> m_client;
    std::unique_ptr<SearchLocationsController> m_search;

    // Milliseconds. The tests state their waits as multiples or fractions of this, so they keep
    // their meaning if it changes.
    static constexpr int kDebounce = 40;

private Q_SLOTS:
    void init() {
        m_storage = std::make_shared<MemoryStorage>();
        m_bloc = std::make_unique<PlacesBloc>(m_storage, []() -> QCoro::Task<LocationReading> {
            throw GeolocationPermissionDeniedException();
            // Never reached, but it makes the lambda a coroutine: the exception is then stored in
            // the task and raised when that is awaited, not thrown at the call.
            co_return LocationReading{};
        });
        m_client = std::make_shared<ScriptedLocations>();
        // The client is given to the bloc alone; the controller gets to it through
        // setPlacesBloc().
        m_bloc->setLocationsRepository(m_client);
        m_search = std::make_unique<SearchLocationsController>();
        m_search->setPlacesBloc(m_bloc.get());
        m_search->setDebounceMs(kDebounce);
    }
    // The controller was given a plain pointer to the bloc, so it goes first. The bloc is closed
    // before it is destroyed. Resetting a controller that a test has already dropped does nothing.
    void cleanup() {
        m_search.reset();
        m_bloc->close();
        m_bloc.reset();
    }

    void waitsThreeHundredMillisecondsByDefault() {
        // A new controller, because init() has already changed the delay of the shared one.
        SearchLocationsController fresh;
        QCOMPARE(fresh.debounceMs(), 300);
    }

    void typingQuicklyMakesOneSearch() {
        for (const QString &text : {u"L"_qs, u"Lo"_qs, u"Lon"_qs}) {
            m_search->input(text);
            // 10 ms between texts is shorter than the 40 ms delay, so each text restarts the wait
            // and only "Lon" lives long enough to be searched.
            QTest::qWait(kDebounce / 4);
        }
        QTRY_COMPARE(m_client->searched, QStringList{u"Lon"_qs});
        // Twice the delay gives a stray second search time to show up before the list is compared
        // again.
        QTest::qWait(kDebounce * 2);
        QCOMPARE(m_client->searched, QStringList{u"Lon"_qs});
    }

    void emptiedFieldClearsWithoutARequest() {
        m_client->hits.insert(u"Lon"_qs, {hit(u"London"_qs)});
        m_search->input(u"Lon"_qs);
        QTRY_COMPARE(m_search->results().size(), 1);
        m_search->input(QString());
        QTRY_COMPARE(m_search->results().size(), 0);
        // Still the one earlier search: the empty text never reached the client.
        QCOMPARE(m_client->searched, QStringList{u"Lon"_qs});
        QCOMPARE(m_search->query(), QString());
        QVERIFY(!m_search->isLoading());
    }

    void cursorMoveSearchesTheSameTextAgain() {
        m_search->input(u"Paris"_qs);
        QTRY_COMPARE(m_client->searched.size(), 1);
        // Equal text must not be filtered out as a duplicate.
        m_search->input(u"Paris"_qs); // the cursor moved, the text did not
        QTRY_COMPARE(m_client->searched, (QStringList{u"Paris"_qs, u"Paris"_qs}));
    }

    void searchesRunOneAtATimeInOrder() {
        m_client->holdAnswers = true;
        m_search->input(u"Ber"_qs);
        QTRY_COMPARE(m_client->searched.size(), 1);
        QVERIFY(m_search->isLoading());
        m_search->input(u"Berl"_qs);
        // 120 ms is well past the 40 ms delay, so "Berl" becomes a search of its own that queues
        // behind "Ber". With a shorter wait "Berlin" would replace it, as in the quick typing
        // test.
        QTest::qWait(kDebounce * 3);
        m_search->input(u"Berlin"_qs);
        QTest::qWait(kDebounce * 3);
        QCOMPARE(m_client->searched, QStringList{u"Ber"_qs}); // the others wait
        m_client->release();
        // Each release ends the one search in progress, and only then does the next start.
        QTRY_COMPARE(m_client->searched.size(), 2);
        QCOMPARE(m_client->searched.last(), u"Berl"_qs);
        m_client->release();
        QTRY_COMPARE(m_client->searched.size(), 3);
        QCOMPARE(m_client->searched.last(), u"Berlin"_qs);
        // Two of three answers are in, yet loading stays on because "Berlin" is still held.
        QVERIFY(m_search->isLoading());
        m_client->release();
        QTRY_VERIFY(!m_search->isLoading());
    }

    void noHitsLeaveAnEmptyListForANonEmptyQuery() {
        m_search->input(u"qwxz"_qs);
        // Waiting for the start comes first: loading is also off before the delay has run out, so
        // the next check alone could pass too early.
        QTRY_COMPARE(m_search->searchesStarted(), 1);
        QTRY_VERIFY(!m_search->isLoading());
        QVERIFY(m_search->results().isEmpty());
        QCOMPARE(m_search->query(), u"qwxz"_qs);
        QVERIFY(!m_search->hasError());
    }

    void failureShowsItsTextUntilTheFieldIsEmptied() {
        m_client->fail = true;
        m_search->input(u"Lon"_qs);
        QTRY_VERIFY(m_search->hasError());
        // The text is the one carried by the Failure that the client threw.
        QCOMPARE(m_search->errorMessage(), u"Network is unreachable"_qs);
        QVERIFY(!m_search->isLoading());
        // Later searches keep the error until the field is emptied.
        m_client->fail = false;
        m_search->input(u"Lond"_qs);
        QTRY_COMPARE(m_client->searched.size(), 2);
        QVERIFY(m_search->hasError());
        m_search->input(QString());
        QTRY_VERIFY(!m_search->hasError());
        QCOMPARE(m_search->errorMessage(), QString());
        QVERIFY(!m_search->isLoading()); // the empty view, not skeletons
        // After the reset, searching works again: this is the third request, since the emptied
        // field made none.
        m_search->input(u"Lon"_qs);
        QTRY_COMPARE(m_client->searched.size(), 3);
    }

    void aChosenHitIsAddedAtTheEndWhenItsZoneArrives() {
        // Filled before load(), so the new place has an existing one to be put after.
        m_storage->stored = {
            Place(u"a"_qs, u"A"_qs, std::nullopt, Timezone(u"UTC"_qs), std::nullopt)};
        m_bloc->load();
        QTRY_VERIFY(m_bloc->isLoaded());
        m_client->hits.insert(u"Kat"_qs, {hit(u"Kathmandu"_qs)});
        m_search->input(u"Kat"_qs);
        QTRY_COMPARE(m_search->results().size(), 1);
        // With one hit the only valid index is 0. The refused call must not use up the screen's
        // single choice, as the next line shows.
        QVERIFY(!m_search->select(1)); // no such hit
        QVERIFY(m_search->select(0));
        // A screen chooses once: a second click of a double click asks for no second zone.
        QVERIFY(!m_search->select(0));
        // Compared without waiting: the zone request goes out within select() itself.
        QCOMPARE(m_client->gets, 1);
        // The screen is gone before the zone answer comes; the place is still added.
        m_search.reset();
        // Still only the loaded place, as the zone request is waiting for release().
        QCOMPARE(m_bloc->state().places.size(), 1);
        m_client->release();
        QTRY_COMPARE(m_bloc->state().places.size(), 2);
        QCOMPARE(m_bloc->state().places.last().name, std::optional<QString>(u"Kathmandu"_qs));
        QCOMPARE(m_bloc->state().places.last().timezone.location(), u"Asia/Kathmandu"_qs);
        // Polled separately, because saving may finish after the state has changed.
        QTRY_COMPARE(m_storage->stored.size(), 2);
    }

    // A hit whose city is listed already (found again by a new search, under a new id) asks for
    // no zone and adds nothing; the places state names the listed card instead.
    void aHitAlreadyListedIsShownNotAdded() {
        m_bloc->load();
        QTRY_VERIFY(m_bloc->isLoaded());
        m_client->hits.insert(u"Kat"_qs, {hit(u"Kathmandu"_qs)});
        m_search->input(u"Kat"_qs);
        QTRY_COMPARE(m_search->results().size(), 1);
        QVERIFY(m_search->select(0));
        m_client->release();
        QTRY_COMPARE(m_bloc->state().places.size(), 1);

        // A new search: the same city under a new id.
        m_client->hits.insert(u"Kat"_qs, {{u"Kathmandu___y"_qs, {u"Kathmandu"_qs, {}, {}}, {}}});
        // A second controller is needed because the first has already made its one choice.
        SearchLocationsController again;
        again.setPlacesBloc(m_bloc.get());
        again.setDebounceMs(kDebounce);
        again.input(u"Kat"_qs);
        QTRY_COMPARE(again.results().size(), 1);
        // Both spies are set up before select(), since the signals may come during that call.
        QSignalSpy listed(m_bloc.get(), &PlacesBloc::alreadyListed);
        QSignalSpy done(&again, &SearchLocationsController::selectionFinished);
        QVERIFY(again.select(0));
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        QCOMPARE(listed.size(), 1);
        // The id reported is that of the card in the list, ending in "x", not that of the hit just
        // chosen, ending in "y".
        QCOMPARE(listed.first().first().toString(), u"Kathmandu___x"_qs);
        // The one request belongs to the first add.
        QCOMPARE(m_client->gets, 1);
        QCOMPARE(m_bloc->state().places.size(), 1);
    }

    // With no key the app's client is the offline database: "Adelaide" is added and shows
    // +10:30 in January.
    void offlineAdelaide() {
        // Takes the place of the scripted client from init(), so names and zones here come from
        // the real database.
        m_bloc->setLocationsRepository(std::make_shared<GeonamesLocationsRepository>(u"en"_qs));
        m_bloc->load();
        QTRY_VERIFY(m_bloc->isLoaded());
        m_search->input(u"Adelaide"_qs);
        // The 20 seconds replace the 5 second default of QTRY checks, as a search in the database
        // can take longer than a scripted answer.
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->results().isEmpty(), 20000);
        QCOMPARE(m_search->results().first().toMap().value(u"title"_qs).toString(), u"Adelaide"_qs);
        QSignalSpy done(m_search.get(), &SearchLocationsController::selectionFinished);
        QVERIFY(m_search->select(0));
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), true);
        const PlaceEntity added = m_bloc->state().places.last();
        QCOMPARE(added.timezone.location(), u"Australia/Adelaide"_qs);
        // A fixed date keeps the result independent of the day of the run. January is summer in
        // Adelaide: +09:30 plus one hour of daylight saving gives +10:30, whereas July would give
        // +09:30.
        const QDateTime january(QDate(2027, 1, 10), QTime(9, 0), QTimeZone::utc());
        QCOMPARE(ShownOffset::text(added.timezone.location(), january, false), u"+10:30"_qs);
    }

    // A Russian session lists Russian names for what is typed in Latin letters (and in German),
    // and the place added keeps the name it was listed with.
    void offlineRussianNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("country");
        QTest::newRow("Paris") << u"Paris"_qs << u"Париж"_qs << u"Франция"_qs;
        QTest::newRow("Kathmandu") << u"Kathmandu"_qs << u"Катманду"_qs << u"Непал"_qs;
        QTest::newRow("Wien") << u"Wien"_qs << u"Вена"_qs << u"Австрия"_qs;
    }
    void offlineRussianNames() {
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(QString, country);
        m_bloc->setLocationsRepository(std::make_shared<GeonamesLocationsRepository>(u"ru"_qs));
        m_bloc->load();
        QTRY_VERIFY(m_bloc->isLoaded());
        m_search->input(text);
        QTRY_VERIFY_WITH_TIMEOUT(!m_search->results().isEmpty(), 20000);
        const QVariantMap first = m_search->results().first().toMap();
        QCOMPARE(first.value(u"title"_qs).toString(), title);
        // Only the end is compared, for example ", Франция"; the comma also requires some text
        // before the country. The subtitle is printed on failure.
        QVERIFY2(first.value(u"subtitle"_qs).toString().endsWith(u", "_qs + country),
                 qPrintable(first.value(u"subtitle"_qs).toString()));
        QSignalSpy done(m_search.get(), &SearchLocationsController::selectionFinished);
        QVERIFY(m_search->select(0));
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(m_bloc->state().places.last().name, std::optional<QString>(title));
        // Waits until the save has caught up with the state, so that last() on the next line reads
        // the new place.
        QTRY_COMPARE(m_storage->stored.size(), m_bloc->state().places.size());
        QCOMPARE(m_storage->stored.last().name, std::optional<QString>(title));
    }
};

// The controller and the bloc need an event loop but no window, so this test runs without a
// display.
QTEST_GUILESS_MAIN(TestSearchLocations)
#include "test_search_locations.moc"
