#pragma once

#include "features/places/domain/entities/place_entity.h"
#include "features/places/domain/entities/search_location_entity.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Turns typed text or a point into candidate places and completes a candidate with its zone.
// Every operation throws Failure with a message fit for the log when it cannot answer.
class LocationsRepository {
public:
    virtual ~LocationsRepository() = default;

    virtual QCoro::Task<QList<SearchLocationEntity>> search(QString text) = 0;
    // Cities or first-level regions at the point, best first.
    virtual QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double latitude,
                                                                      double longitude) = 0;
    virtual QCoro::Task<Place> get(SearchLocationEntity candidate) = 0;
    // The city a time zone is named after ("Europe/Berlin": Berlin), named in the UI language
    // and carrying that zone; none when the zone names no known city. Never throws.
    virtual QCoro::Task<std::optional<Place>> placeOfZone(QString zone);
    // A search is about to come (its screen opened): what it needs can be made ready now,
    // without waiting on it.
    virtual void prepare() {}
};

// The 21-character random part of candidate ids, from a cryptographically secure source.
QString randomIdSuffix();
inline constexpr int kIdSuffixLength = 21;
inline constexpr const char *kIdSeparator = "___";

} // namespace hourlune
