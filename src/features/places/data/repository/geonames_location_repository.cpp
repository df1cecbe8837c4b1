/*
 * Answers place queries from the offline city index without blocking the caller's thread. Each
 * query packs its inputs into a lambda and hands it to offThread, which runs it on the global
 * thread pool and resumes the awaiting coroutine afterwards. Inside the lambda, indexOf picks the
 * injected index or the installed database's one. Search results carry the city's position in the
 * index within their id, and get decodes that position again to find the time zone. The calling
 * thread needs a running event loop, because the worker's wake-up arrives there as a queued event.
 */
#include "features/places/data/repository/geonames_location_repository.h"

#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/zone_place.h"
#include "shared/errors/failure.h"

#include <QThreadPool>
#include <QTimer>
#include <memory>
#include <optional>
#include <qcoro/qcorosignal.h>

namespace hourlune {

namespace {

const QString kIdPrefix = QStringLiteral("geonames-");

// Runs `work` on the shared thread pool; the task resumes on the caller's thread. (The worker
// wakes the caller through a queued call on a timer, which leaves no window between a check and
// a wait.)
template <typename Work> QCoro::Task<std::invoke_result_t<Work>> offThread(Work work) {
    using Result = std::invoke_result_t<Work>;
    // Filled by the worker before it posts the wake-up and read only after it. Exactly one member
    // is set by then, so a null error means the value is there to dereference.
    struct Outcome {
        std::optional<Result> value;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    QTimer wake;
    wake.setSingleShot(true);
    QTimer *target = &wake;
    QThreadPool::globalInstance()->start([outcome, work, target]() mutable {
        try {
            outcome->value.emplace(work());
        } catch (...) {
            // Carried back to the coroutine and rethrown there, so a Failure thrown in the work
            // reaches whoever awaits the task.
            outcome->error = std::current_exception();
        }
        // A QTimer may only be started from the thread it lives in, so the worker queues the start
        // instead of calling it directly.
        QMetaObject::invokeMethod(
            target, [target] { target->start(0); }, Qt::QueuedConnection);
    });
    auto woken = qCoro(&wake, &QTimer::timeout);
    co_await std::move(woken);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(*outcome->value);
}

// The given index, or the installed database's for the language: built on the calling
// (worker) thread the first time. The work holds copies: the client may go while it runs.
std::shared_ptr<const GeonamesIndex> indexOf(const std::shared_ptr<const GeonamesIndex> &given,
                                             const QString &language) {
    return given ? given : GeonamesIndex::forLanguage(language);
}

// Empty parts are left out of the second address text: "Bavaria" and "Germany" give "Bavaria,
// Germany", while a city without a state gives just "Germany".
SearchLocationEntity candidate(int city, const GeonamesIndex::City &c) {
    QStringList rest;
    for (const QString &part : {c.state, c.country}) {
        if (!part.isEmpty())
            rest.append(part);
    }
    SearchLocationEntity entity;
    // City 42 becomes "geonames-42___" plus the random suffix. The number is a position in the
    // index's city list, so it means the same city only in an index with the same order.
    entity.id = kIdPrefix + QString::number(city) + QLatin1String(kIdSeparator) + randomIdSuffix();
    entity.address = LocationAddress{c.name, rest.join(QStringLiteral(", ")), QString()};
    entity.location = LocationPoint{c.latitude, c.longitude};
    return entity;
}

// `city` must be a valid position in the index, as nothing is checked here.
SearchLocationEntity candidate(const GeonamesIndex &index, int city) {
    return candidate(city, index.cities()[size_t(city)]);
}

// The city a candidate of ours names, or none for ids from elsewhere.
std::optional<int> cityOf(const GeonamesIndex &index, const QString &id) {
    if (!id.startsWith(kIdPrefix))
        return std::nullopt;
    // From "geonames-42___abc" this drops the nine-character prefix and keeps the text before the
    // first separator, "42".
    const QString number = id.mid(kIdPrefix.size()).section(QLatin1String(kIdSeparator), 0, 0);
    bool ok = false;
    const int city = number.toInt(&ok);
    // The lookup also rejects a number that parses but that the index has no city for.
    if (!ok || !index.city(city))
        return std::nullopt;
    return city;
}

} // namespace

GeonamesLocationsRepository::GeonamesLocationsRepository(QString language)
    : m_language(language.isEmpty() || language == QLatin1String("C") ? QStringLiteral("en")
                                                                      : std::move(language)) {}

// m_language is declared before m_index and so is initialised first, reading the index before it
// is moved away.
GeonamesLocationsRepository::GeonamesLocationsRepository(std::shared_ptr<const GeonamesIndex> index)
    : m_language(index->language())
    , m_index(std::move(index)) {}

QCoro::Task<QList<SearchLocationEntity>> GeonamesLocationsRepository::search(QString text) {
    auto work = [given = m_index, language = m_language, text] {
        // Keeps the index alive for as long as the reference below is used.
        const auto held = indexOf(given, language);
        const GeonamesIndex &index = *held;
        QList<SearchLocationEntity> found;
        for (int city : index.search(text, kSearchLimit))
            found.append(candidate(index, city));
        return found;
    };
    auto task = offThread(std::move(work));
    co_return co_await std::move(task);
}

QCoro::Task<QList<SearchLocationEntity>>
GeonamesLocationsRepository::searchByLocation(double latitude, double longitude) {
    auto work = [given = m_index, language = m_language, latitude, longitude] {
        const auto held = indexOf(given, language);
        const GeonamesIndex &index = *held;
        QList<SearchLocationEntity> found;
        // Yields one candidate at most, and an empty list when no city lies within the distance
        // limit.
        if (const auto city = index.nearest(latitude, longitude, kMaxCityDistanceKm))
            found.append(candidate(index, *city));
        return found;
    };
    auto task = offThread(std::move(work));
    co_return co_await std::move(task);
}

// Only the zone comes from the index. The id, name, address and position are the candidate's own,
// returned unchanged.
QCoro::Task<Place> GeonamesLocationsRepository::get(SearchLocationEntity candidate) {
    auto work = [given = m_index, language = m_language, candidate] {
        const auto held = indexOf(given, language);
        const GeonamesIndex &index = *held;
        std::optional<int> city = cityOf(index, candidate.id);
        // A candidate from elsewhere takes the zone of the city nearest to it.
        if (!city)
            city = index.nearest(candidate.location.latitude, candidate.location.longitude,
                                 kMaxCityDistanceKm);
        if (!city)
            throw Failure(QStringLiteral("No known city near %1 to take a time zone from")
                              .arg(candidate.address.name));
        return index.cities()[*city].timezone;
    };
    auto task = offThread(std::move(work));
    const QString zone = co_await std::move(task);
    co_return Place(candidate.id, candidate.address.name, candidate.address, Timezone(zone),
                    candidate.location);
}

QCoro::Task<std::optional<Place>> GeonamesLocationsRepository::placeOfZone(QString zone) {
    auto work = [given = m_index, zone, language = m_language]() -> std::optional<Place> {
        const std::optional<ZoneCity> city = offlineCityOfZone(zone);
        if (!city)
            return std::nullopt;
        // The same record, for its names in the UI language. Of the installed database, from
        // its one line: the index is made only once a search needs it.
        std::optional<std::pair<int, GeonamesIndex::City>> same;
        // The coordinates are compared exactly, so an injected index with other data may hold no
        // match; the fallback below then uses the English names.
        if (given) {
            const auto &cities = given->cities();
            for (int i = 0; i < int(cities.size()) && !same; ++i) {
                const GeonamesIndex::City &c = cities[size_t(i)];
                if (c.timezone == city->timezone && c.latitude == city->latitude &&
                    c.longitude == city->longitude)
                    same = std::pair{i, c};
            }
        } else {
            same = GeonamesIndex::installedCity(language, city->timezone, city->latitude,
                                                city->longitude);
        }
        if (same) {
            const SearchLocationEntity hit = candidate(same->first, same->second);
            // Carries the zone that was asked for, not the one in the city's record.
            return Place(hit.id, hit.address.name, hit.address, Timezone(zone), hit.location);
        }
        QStringList rest;
        for (const QString &part : {city->state, city->country}) {
            if (!part.isEmpty())
                rest.append(part);
        }
        // Has no random suffix, so the same zone gives the same id each time, such as
        // "zone___Europe/Berlin". Without the "geonames-" prefix, get would resolve it by
        // position.
        return Place(QStringLiteral("zone") + QLatin1String(kIdSeparator) + zone, city->name,
                     LocationAddress{city->name, rest.join(QStringLiteral(", ")), QString()},
                     Timezone(zone), LocationPoint{city->latitude, city->longitude});
    };
    // The await sits inside the try so that a failure rethrown from the worker also ends as no
    // place, as the interface promises.
    try {
        auto task = offThread(std::move(work));
        co_return co_await std::move(task);
    } catch (...) {
        co_return std::nullopt;
    }
}

void GeonamesLocationsRepository::prepare() {
    if (!m_index)
        prepareInBackground(m_language);
}

void GeonamesLocationsRepository::prepareInBackground(const QString &language) {
    QThreadPool::globalInstance()->start([language] { GeonamesIndex::forLanguage(language); });
}

QCoro::Task<> GeonamesLocationsRepository::warmUp() {
    if (m_index)
        co_return;
    auto task = warmUp(m_language);
    co_await std::move(task);
}

// The language is taken by value because a coroutine's reference parameter could dangle once it
// suspends.
QCoro::Task<> GeonamesLocationsRepository::warmUp(QString language) {
    // The size serves only as a result: offThread stores what the work returns in an optional,
    // which cannot hold void.
    auto task =
        offThread([language] { return GeonamesIndex::forLanguage(language)->cities().size(); });
    co_await std::move(task);
}

} // namespace hourlune
