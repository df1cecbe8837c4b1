#pragma once

#include "features/places/domain/repository/locations_repository.h"

namespace hourlune {

// Place search without network or key, on the offline city database. Every query runs on a
// worker thread.
class GeonamesLocationsRepository final : public LocationsRepository {
public:
    // A point farther than this from every known city has no city.
    static constexpr double kMaxCityDistanceKm = 200.0;
    static constexpr int kSearchLimit = 20;

    QCoro::Task<QList<SearchLocationEntity>> search(QString text) override;
    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double latitude,
                                                              double longitude) override;
    QCoro::Task<Place> get(SearchLocationEntity candidate) override;

    // Builds the index now (on a worker thread) so the first search answers at once.
    static QCoro::Task<> warmUp();
};

} // namespace hourlune
