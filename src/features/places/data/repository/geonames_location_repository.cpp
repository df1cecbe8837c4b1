#include "features/places/data/repository/geonames_location_repository.h"

#include "features/places/data/repository/geonames_index.h"
#include "shared/errors/failure.h"

#include <QFuture>
#include <QPromise>
#include <QThreadPool>
#include <memory>
#include <qcoro/qcorofuture.h>

namespace hourlune {

namespace {

const QString kIdPrefix = QStringLiteral("geonames-");

// Runs `work` on the shared thread pool; the task resumes on the caller's thread.
template <typename Work> QCoro::Task<std::invoke_result_t<Work>> offThread(Work work) {
    using Result = std::invoke_result_t<Work>;
    auto promise = std::make_shared<QPromise<Result>>();
    QFuture<Result> future = promise->future();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        promise->start();
        try {
            promise->addResult(work());
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

SearchLocationEntity candidate(const GeonamesIndex &index, int city) {
    const GeonamesIndex::City &c = index.cities()[city];
    QStringList rest;
    for (const QString &part : {c.state, c.country}) {
        if (!part.isEmpty())
            rest.append(part);
    }
    SearchLocationEntity entity;
    entity.id = kIdPrefix + QString::number(city) + QLatin1String(kIdSeparator) + randomIdSuffix();
    entity.address = LocationAddress{c.name, rest.join(QStringLiteral(", ")), QString()};
    entity.location = LocationPoint{c.latitude, c.longitude};
    return entity;
}

// The city a candidate of ours names, or none for ids from elsewhere.
std::optional<int> cityOf(const QString &id) {
    if (!id.startsWith(kIdPrefix))
        return std::nullopt;
    const QString number = id.mid(kIdPrefix.size()).section(QLatin1String(kIdSeparator), 0, 0);
    bool ok = false;
    const int city = number.toInt(&ok);
    if (!ok || !GeonamesIndex::instance().city(city))
        return std::nullopt;
    return city;
}

} // namespace

QCoro::Task<QList<SearchLocationEntity>> GeonamesLocationsRepository::search(QString text) {
    co_return co_await offThread([text] {
        const GeonamesIndex &index = GeonamesIndex::instance();
        QList<SearchLocationEntity> found;
        for (int city : index.search(text, kSearchLimit))
            found.append(candidate(index, city));
        return found;
    });
}

QCoro::Task<QList<SearchLocationEntity>>
GeonamesLocationsRepository::searchByLocation(double latitude, double longitude) {
    co_return co_await offThread([latitude, longitude] {
        const GeonamesIndex &index = GeonamesIndex::instance();
        QList<SearchLocationEntity> found;
        if (const auto city = index.nearest(latitude, longitude, kMaxCityDistanceKm))
            found.append(candidate(index, *city));
        return found;
    });
}

QCoro::Task<Place> GeonamesLocationsRepository::get(SearchLocationEntity candidate) {
    const QString zone = co_await offThread([candidate] {
        const GeonamesIndex &index = GeonamesIndex::instance();
        std::optional<int> city = cityOf(candidate.id);
        // A candidate from elsewhere takes the zone of the city nearest to it.
        if (!city)
            city = index.nearest(candidate.location.latitude, candidate.location.longitude,
                                 kMaxCityDistanceKm);
        if (!city)
            throw Failure(QStringLiteral("No known city near %1 to take a time zone from")
                              .arg(candidate.address.name));
        return index.cities()[*city].timezone;
    });
    co_return Place(candidate.id, candidate.address.name, candidate.address, Timezone(zone),
                    candidate.location);
}

QCoro::Task<> GeonamesLocationsRepository::warmUp() {
    co_await offThread([] { return GeonamesIndex::instance().cities().size(); });
}

} // namespace hourlune
