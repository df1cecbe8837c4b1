/*
 * Keeps the user's list of places and works out which place stands for the user. Calls become
 * events, whose handlers change a copy of the state and emit it; the emission in turn saves the
 * list. Until the stored list has been read, changes show at once but wait in a queue, and saving
 * is held back; _onLoad then replays the queue on the stored list. The user's own place comes from
 * a choice, the device's position or the system's time zone, and shownUserPlace ranks these.
 */
#include "features/places/bloc/places/places_bloc.h"

#include "features/diagnostics/log.h"
#include "features/places/bloc/places/time_limit.h"
#include "features/places/data/device/qt_location_platform.h"
#include "features/places/data/repository/zone_place.h"
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"

#include <QTimer>
#include <algorithm>
#include <atomic>
#include <qcoro/qcorotimer.h>

namespace hourlune {

namespace {

// Runs a store write that nobody waits for; its failure goes to the log.
QCoro::Task<> startWrite(QCoro::Task<> write) {
    // Caught here because the callers drop the returned task, so nobody else would see the
    // exception.
    try {
        co_await std::move(write);
    } catch (...) {
        Log::instance().handle(std::current_exception());
    }
}

// A list stored by an older build may hold one id twice; a delete or move by id would then hit
// both. Later copies get fresh ids (nothing is dropped; the next save stores them).
void giveDuplicatesFreshIds(QList<PlaceEntity> &places) {
    // Holds the ids of the whole list from the start, so a fresh id cannot equal one that comes
    // later in the list. `seen` holds just the ids passed so far: in a, b, a the first a keeps its
    // id and the third entry gets a new one.
    QSet<QString> taken;
    for (const PlaceEntity &place : places)
        taken.insert(place.id);
    QSet<QString> seen;
    for (PlaceEntity &place : places) {
        if (!seen.contains(place.id)) {
            seen.insert(place.id);
            continue;
        }
        const QString fresh = PlacesBloc::freshId(place.id, taken);
        Log::instance().warning(
            QStringLiteral("Stored place %1 is listed twice; the later copy is now %2")
                .arg(place.id, fresh));
        place.id = fresh;
        taken.insert(fresh);
        seen.insert(fresh);
    }
}

} // namespace

PlacesBloc::PlacesBloc(std::shared_ptr<PlaceStorageRepository> storage,
                       PositionSource positionSource, std::chrono::milliseconds locationTimeLimit,
                       QObject *parent)
    : Bloc(PlacesBlocState{}, parent)
    , m_storage(std::move(storage))
    , m_positionSource(std::move(positionSource))
    , m_locationTimeLimit(locationTimeLimit) {
    if (!m_positionSource) {
        // Shared with the lambda below, which keeps the platform alive for as long as the source
        // is held.
        auto platform = std::make_shared<QtLocationPlatform>();
        m_permissionFlow = platform->hasPermissionFlow();
        m_positionSource = [platform] { return determinePosition(platform); };
    }
    m_systemZoneSource = [] { return QString::fromUtf8(QTimeZone::systemTimeZoneId()); };
    m_zoneTimer = new QTimer(this);
    connect(m_zoneTimer, &QTimer::timeout, this, &PlacesBloc::checkSystemZone);
    on<PlacesBlocEventLoad>(&PlacesBloc::_onLoad);
    on<PlacesBlocEventGetUserLocation>(&PlacesBloc::_onGetUserLocation);
    on<PlacesBlocEventSetUserPlace>(&PlacesBloc::_onSetUserPlace);
    on<PlacesBlocEventUseDeviceLocation>(&PlacesBloc::_onUseDeviceLocation);
    // A newer zone takes the place of a handler still waiting for the city of the older one.
    on<PlacesBlocEventSystemZone>(&PlacesBloc::_onSystemZone, EventTransformer::restartable());
    on<PlacesBlocEventCreate>(&PlacesBloc::_onCreate);
    on<PlacesBlocEventDelete>(&PlacesBloc::_onDelete);
    on<PlacesBlocEventMove>(&PlacesBloc::_onMove);
    // Runs for changes of the state that leave the list alone too; _savePlaces then hands over the
    // same list again.
    connect(this, &BlocBase::stateChanged, this, &PlacesBloc::_savePlaces);
}

PlacesBloc::~PlacesBloc() {
    // What is still queued here was never merged into the stored list and is lost with this
    // object.
    if (!m_unsaved.isEmpty())
        Log::instance().error(
            QStringLiteral("%1 place change(s) could not be stored: the stored list of places "
                           "could not be read")
                .arg(m_unsaved.size()));
}

void PlacesBloc::setLocationsRepository(std::shared_ptr<LocationsRepository> locations) {
    // A lookup already under way holds its own pointer to the old client and can finish with it.
    m_locations = std::move(locations);
    // A new client (the UI language changed): the system zone's city is named anew.
    if (!m_systemZone.isEmpty())
        add(PlacesBlocEventSystemZone{m_systemZone});
}

void PlacesBloc::setSystemZoneSource(SystemZoneSource source, std::chrono::milliseconds interval) {
    if (source)
        m_systemZoneSource = std::move(source);
    // Does not start the timer: _onLoad does, and only for an interval above zero. A timer already
    // running takes the new interval at once.
    m_zoneTimer->setInterval(interval);
    if (interval.count() <= 0)
        m_zoneTimer->stop();
}

// Cheap to call often: an empty or unchanged zone ends it before any event is added. The first
// zone read only names the system's place; later ones also move the clocks' local zone and may ask
// for a new position.
void PlacesBloc::checkSystemZone() {
    const QString zone = m_systemZoneSource ? m_systemZoneSource() : QString();
    if (zone.isEmpty() || zone == m_systemZone)
        return;
    const bool changed = !m_systemZone.isEmpty();
    m_systemZone = zone;
    if (changed) {
        // The device's zone as the clocks see it, for offsets and days relative to it.
        const QTimeZone resolved = resolveTimeZone(zone);
        // A zone that cannot be resolved leaves the clocks in the one they had, though its name
        // still goes into the state.
        if (resolved.isValid())
            setLocalTimeZone(resolved);
        Log::instance().log(QStringLiteral("The system time zone is now %1").arg(zone));
    }
    add(PlacesBlocEventSystemZone{zone});
    // Moved to another zone: the device may well be somewhere else too.
    if (changed && !m_permissionFlow && !state().isUserLocationLoading)
        add(PlacesBlocEventGetUserLocation{});
}

// The user's choice comes first, then the device's place, and last the place made from the
// system's zone.
std::optional<PlaceEntity> PlacesBloc::shownUserPlace() const {
    const PlacesBlocState &s = state();
    if (s.chosenUserPlace)
        return s.chosenUserPlace;
    if (m_permissionFlow || (s.permission == LocationPermission::granted && s.currentUserPlace))
        return s.currentUserPlace;
    // Without a granted position the device's place may be an old one, so it counts only while its
    // zone is the system's. With a place in Europe/Paris and the system now in Asia/Tokyo, the
    // zone's place is shown instead.
    if (s.currentUserPlace && s.currentUserPlace->timezone.location() == s.systemZone)
        return s.currentUserPlace;
    return s.systemZonePlace;
}

void PlacesBloc::_onSetUserPlace(PlacesBlocEventSetUserPlace event, Emitter emit) {
    // Tells _onLoad that the stored choice, read later, is older than this one.
    if (!m_loaded)
        m_chosenChanged = true;
    PlacesBlocState next = emit.state();
    next.chosenUserPlace = event.place;
    emit(std::move(next));
    // Moved only now, since the state above needed its own copy. The handler does not wait for the
    // write.
    startWrite(m_storage->saveChosenUserPlace(std::move(event.place)));
}

void PlacesBloc::_onUseDeviceLocation(PlacesBlocEventUseDeviceLocation, Emitter emit) {
    if (!m_loaded)
        m_chosenChanged = true;
    if (emit.state().chosenUserPlace) {
        PlacesBlocState next = emit.state();
        next.chosenUserPlace.reset();
        emit(std::move(next));
    }
    // Cleared even when the state holds no choice: before loading has finished, the store may
    // still have one.
    startWrite(m_storage->clearChosenUserPlace());
    add(PlacesBlocEventGetUserLocation{});
}

QCoro::Task<> PlacesBloc::_onSystemZone(PlacesBlocEventSystemZone event, Emitter emit) {
    // The zone's own name at once; its city once the offline database has answered.
    PlacesBlocState next = emit.state();
    // A place already found for this zone stays while it is looked up again; otherwise a new
    // client would make the city's name fall back to the bare zone for a moment.
    const bool sameZone = next.systemZone == event.zone && next.systemZonePlace;
    next.systemZone = event.zone;
    if (!sameZone)
        next.systemZonePlace = zoneOnlyPlace(event.zone);
    emit(std::move(next));
    // This copy keeps the client alive across the wait, even if setLocationsRepository replaces
    // it.
    const std::shared_ptr<LocationsRepository> locations = m_locations;
    if (!locations)
        co_return;
    auto lookup = locations->placeOfZone(event.zone);
    std::optional<Place> city = co_await std::move(lookup);
    // An answer for a zone that is no longer the state's is dropped. When no city is found, the
    // zone's own name stays.
    if (emit.isDone() || !city || emit.state().systemZone != event.zone)
        co_return;
    // Copied anew after the wait: `next` is from before it, and emitting that again would undo
    // changes made meanwhile.
    PlacesBlocState withCity = emit.state();
    withCity.systemZonePlace = PlaceEntity(std::move(*city));
    emit(std::move(withCity));
}

void PlacesBloc::_savePlaces() {
    // Until the stored list has been read completely, the state's list is not the user's list.
    if (!m_loaded)
        return;
    startWrite(m_storage->savePlaces(state().places));
}

QCoro::Task<> PlacesBloc::_onLoad(PlacesBlocEventLoad event, Emitter emit) {
    // Done on each such load, also when the list has been read already. A `storedOnly` load leaves
    // the zone and the position alone.
    if (!event.storedOnly) {
        checkSystemZone();
        if (m_zoneTimer->interval() > 0)
            m_zoneTimer->start();
        add(PlacesBlocEventGetUserLocation{});
    }
    // A second load must not read again: its result would replace a list that the user may have
    // changed since, or run beside a first read that is still retrying.
    if (m_loaded || m_reading)
        co_return;
    m_reading = true;
    // A pointer of its own, so the storage outlives this object if it goes away during a wait.
    auto storage = m_storage;
    std::chrono::milliseconds retryDelay = m_readRetryDelay;
    QList<PlaceEntity> places;
    // Tries until the list is read or the bloc is closed. Going on with an empty list instead
    // would let the next save overwrite the stored places.
    for (;;) {
        try {
            auto readPlaces = storage->getPlaces();
            places = co_await std::move(readPlaces);
            break;
        } catch (...) {
            if (emit.isDone())
                co_return;
            Log::instance().log(
                QStringLiteral("The stored places cannot be read; trying again in %1 ms: %2")
                    .arg(retryDelay.count())
                    .arg(describeException(std::current_exception())),
                LogLevel::Warning, std::current_exception());
        }
        // The wait stands after the catch block because C++ allows no co_await inside a handler.
        QTimer wait;
        wait.setSingleShot(true);
        wait.start(retryDelay);
        co_await wait;
        if (emit.isDone()) // closed or gone meanwhile: its members may be too
            co_return;
        // Doubles up to one minute: after 20 s come 40 s, then 60 s rather than 80 s.
        retryDelay = std::min<std::chrono::milliseconds>(retryDelay * 2, std::chrono::minutes(1));
    }
    auto readCurrent = storage->getCurrentUserPlace();
    std::optional<PlaceEntity> current = co_await std::move(readCurrent);
    if (emit.isDone())
        co_return;
    auto readChosen = storage->getChosenUserPlace();
    std::optional<PlaceEntity> chosen = co_await std::move(readChosen);
    if (emit.isDone())
        co_return;
    m_reading = false;
    // Before the replay, so that a queued delete or move by id meets one entry.
    giveDuplicatesFreshIds(places);
    // What the user changed while the list was unread goes on top of the stored list.
    const qsizetype storedCount = places.size();
    // The queued changes were made on a list without the stored places, so each gets their number
    // as its offset. With three stored places, a move to position 0 of the unread list becomes a
    // move to position 3, behind them. The exchange empties the queue, so the destructor does not
    // report these changes as lost.
    for (const ListChange &apply : std::exchange(m_unsaved, {})) {
        try {
            // A change that no longer fits is logged and left out; those after it still run.
            apply(places, storedCount);
        } catch (...) {
            Log::instance().handle(std::current_exception());
        }
    }
    // Set before the emission below: _savePlaces, which the emission triggers, returns while this
    // is false, and the merged list would not be stored.
    m_loaded = true;
    PlacesBlocState next = emit.state().copyWith(std::move(places), std::move(current));
    // What the user set meanwhile is newer than what was stored.
    if (!m_chosenChanged)
        next.chosenUserPlace = std::move(chosen);
    emit(std::move(next));
}

// Goes from position to candidates to a completed place, and emits twice: first that loading has
// begun, then the outcome. A failure at one of these steps is kept in `failure` and handled after
// the try block.
QCoro::Task<> PlacesBloc::_onGetUserLocation(PlacesBlocEventGetUserLocation, Emitter emit) {
    // Each nullopt keeps a field as it is: in order the list, the current place and the
    // permission. The last argument is the loading flag, which checkSystemZone reads so as not to
    // start a second lookup.
    emit(emit.state().copyWith(std::nullopt, std::nullopt, std::nullopt, true));
    auto storage = m_storage;
    std::exception_ptr failure;
    try {
        // Running out of time ends in the same exception as a lasting refusal, so the state then
        // says deniedForever.
        std::function<std::exception_ptr()> onTimeout = [] {
            return std::make_exception_ptr(GeolocationPermissionDeniedForeverException());
        };
        auto position =
            withTimeLimit(m_positionSource(), m_locationTimeLimit, std::move(onTimeout));
        const LocationReading reading = co_await std::move(position);
        if (emit.isDone()) // closed or gone meanwhile: its members may be too
            co_return;
        if (!reading.latitude || !reading.longitude)
            throw Failure(QStringLiteral("The device's position has no coordinates"));
        // Held for the whole lookup: the client may be replaced meanwhile.
        const std::shared_ptr<LocationsRepository> locations = m_locations;
        if (!locations)
            throw Failure(QStringLiteral("No place search is set up yet"));
        auto search = locations->searchByLocation(*reading.latitude, *reading.longitude);
        const QList<SearchLocationEntity> candidates = co_await std::move(search);
        if (candidates.isEmpty())
            throw Failure(QStringLiteral("No city or region was found at the device's position"));
        // The first candidate is taken; `get` turns the search hit into a full place.
        auto completion = locations->get(candidates.first());
        const Place place = co_await std::move(completion);
        if (emit.isDone())
            co_return;
        // Emitted before the write, so the place shows without waiting for the storage.
        emit(emit.state().copyWith(std::nullopt, place, LocationPermission::granted, false));
        auto write = storage->saveCurrentUserPlace(place);
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;

    // Stays empty for a failure that is not about permission, and the state then keeps the
    // permission it had.
    std::optional<LocationPermission> permission;
    try {
        // An exception_ptr does not tell its type; throwing it again lets the catch clauses sort
        // it.
        std::rethrow_exception(failure);
    } catch (const GeolocationPermissionDeniedException &) {
        permission = LocationPermission::denied;
    } catch (const GeolocationPermissionDeniedForeverException &) {
        permission = LocationPermission::deniedForever;
    } catch (...) {
    }
    emit(emit.state().copyWith(std::nullopt, std::nullopt, permission, false));
    Log::instance().log(
        QStringLiteral("The device's place could not be found: %1").arg(describeException(failure)),
        LogLevel::Warning, failure);
}

// The way for list edits by create, delete and move. `apply` may run twice: here on the shown
// list, and once more in _onLoad on the stored one. It must therefore own its data and find places
// by id, not by a position remembered from the first run.
void PlacesBloc::change(Emitter &emit, ListChange apply) {
    // Worked on as a copy: if `apply` throws, neither the state nor the queue has been touched.
    QList<PlaceEntity> places = emit.state().places;
    apply(places, 0); // throws, changing nothing, when the change does not fit the list
    if (!m_loaded) {
        m_unsaved.append(std::move(apply));
        Log::instance().warning(
            QStringLiteral("A place change is not stored yet: the stored list has not been read. "
                           "%1 change(s) wait for it.")
                .arg(m_unsaved.size()));
    }
    emit(emit.state().copyWith(std::move(places)));
}

void PlacesBloc::_onCreate(PlacesBlocEventCreate event, Emitter emit) {
    // The same hit chosen twice (a double click) carries one id: it is listed once.
    if (findById(event.place.id)) {
        Log::instance().log(
            QStringLiteral("Place %1 is already in the list; not added again").arg(event.place.id));
        Q_EMIT alreadyListed(event.place.id);
        return;
    }
    change(emit, [place = std::move(event.place)](QList<PlaceEntity> &places, qsizetype) {
        // Replayed onto the stored list, which may already hold it.
        const bool listed =
            std::any_of(places.begin(), places.end(),
                        [&place](const PlaceEntity &p) { return p.id == place.id; });
        if (!listed)
            places.append(place);
    });
}

void PlacesBloc::_onDelete(PlacesBlocEventDelete event, Emitter emit) {
    // An id that is not in the list removes nothing and is no failure, so replaying the delete is
    // harmless.
    change(emit, [id = event.place.id](QList<PlaceEntity> &places, qsizetype) {
        places.removeIf([&id](const PlaceEntity &place) { return place.id == id; });
    });
}

void PlacesBloc::_onMove(PlacesBlocEventMove event, Emitter emit) {
    // `offset`: places that were stored before the list the move was made on.
    change(emit, [place = std::move(event.place), newIndex = qsizetype(event.newIndex)](
                     QList<PlaceEntity> &places, qsizetype offset) {
        // Looked up again on each run, because the place may sit elsewhere in the stored list.
        qsizetype from = -1;
        for (qsizetype i = 0; i < places.size(); ++i) {
            if (places[i].id == place.id) {
                from = i;
                break;
            }
        }
        if (from < 0)
            throw Failure(QStringLiteral("The moved place %1 is not in the list").arg(place.id));
        const qsizetype index = newIndex + offset;
        // `newIndex` is a gap between entries, counted before the place is taken out, so the
        // list's length is allowed and means the end.
        if (newIndex < 0 || index > places.size())
            throw Failure(QStringLiteral("Cannot move a place to position %1 of %2")
                              .arg(newIndex)
                              .arg(places.size() - offset));
        // Taking the place out shifts the later entries down by one. In A, B, C, moving A to 3
        // inserts it at 2 and gives B, C, A; moving C to 0 needs no correction. A place moved to
        // its own index or the one after stays where it is.
        const qsizetype to = from < index ? index - 1 : index;
        places.removeAt(from);
        places.insert(to, place);
    });
}

// The pointer leads into the state's list and holds only until the state changes; the callers copy
// the place into an event at once. Null when no place has the id.
const PlaceEntity *PlacesBloc::findById(const QString &id) const {
    for (const PlaceEntity &place : state().places) {
        if (place.id == id)
            return &place;
    }
    return nullptr;
}

void PlacesBloc::deletePlace(const QString &id) {
    if (const PlaceEntity *place = findById(id))
        add(PlacesBlocEventDelete{*place});
}

// An unknown id is ignored here, while a bad index is found only by the handler, which throws.
void PlacesBloc::movePlace(const QString &id, int newIndex) {
    if (const PlaceEntity *place = findById(id))
        add(PlacesBlocEventMove{*place, newIndex});
}

// Compares just the part of the ids before the separator, so copies that differ in their suffix
// count as the same. Gives the id of the first match, or an empty string; an id without a
// separator is compared whole.
QString PlacesBloc::listedFromSameSource(const QString &id) const {
    const QString source = id.section(QLatin1String(kIdSeparator), 0, 0);
    for (const PlaceEntity &place : state().places) {
        if (place.id.section(QLatin1String(kIdSeparator), 0, 0) == source)
            return place.id;
    }
    return {};
}

QString PlacesBloc::freshId(const QString &id, const QSet<QString> &taken) {
    // An earlier suffix is cut off first, so an id does not grow when it is renewed.
    const QString source = id.section(QLatin1String(kIdSeparator), 0, 0);
    QString fresh;
    // Drawn again while the id is in use; the caller must add the result to `taken` before asking
    // for another.
    do {
        fresh = source + QLatin1String(kIdSeparator) + randomIdSuffix();
    } while (taken.contains(fresh));
    return fresh;
}

namespace {
// Counts the maps toQml has built. Relaxed order is enough, as no other data depends on the count.
std::atomic<quint64> g_qmlMaps{0};
} // namespace

quint64 PlacesBloc::qmlMapCount() {
    return g_qmlMaps.load(std::memory_order_relaxed);
}

// Missing texts become empty strings, and the title falls back to the name when there is no
// address. The coordinates are left out altogether without a location, so a reader must check for
// the keys.
QVariantMap PlacesBloc::toQml(const PlaceEntity &place) {
    g_qmlMaps.fetch_add(1, std::memory_order_relaxed);
    QVariantMap map;
    map.insert(QStringLiteral("id"), place.id);
    map.insert(QStringLiteral("name"), place.name.value_or(QString()));
    map.insert(QStringLiteral("title"),
               place.address ? place.address->name : place.name.value_or(QString()));
    map.insert(QStringLiteral("description"),
               place.address ? place.address->description : QString());
    map.insert(QStringLiteral("timezone"), place.timezone.location());
    if (place.location) {
        map.insert(QStringLiteral("latitude"), place.location->latitude);
        map.insert(QStringLiteral("longitude"), place.location->longitude);
    }
    return map;
}

// Builds a new map for every place on each call.
QVariantList PlacesBloc::placesForQml() const {
    QVariantList list;
    for (const PlaceEntity &place : state().places)
        list.append(toQml(place));
    return list;
}

QVariantMap PlacesBloc::currentUserPlaceForQml() const {
    const std::optional<PlaceEntity> shown = shownUserPlace();
    // An empty map tells QML that there is no place to show.
    return shown ? toQml(*shown) : QVariantMap{};
}

QString PlacesBloc::permissionName() const {
    // Keeps what follows the first dot: "a.b" gives "b", and a text without a dot gives an empty
    // string.
    return locationPermissionText(state().permission).section(QLatin1Char('.'), 1);
}

} // namespace hourlune
