#pragma once

#include "features/places/domain/entities/place_entity.h"

#include <QList>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Where the user's list of places and the device's current place are kept.
class PlaceStorageRepository {
public:
    virtual ~PlaceStorageRepository() = default;

    // The stored list in its order; empty when nothing is stored. Throws Failure when the list
    // cannot be read without losing entries (then nothing may be written over it).
    virtual QCoro::Task<QList<PlaceEntity>> getPlaces() = 0;
    // Replaces the stored list. Throws Failure("place must be of type Place") and writes
    // nothing when an element is not a Place.
    virtual QCoro::Task<> savePlaces(QList<PlaceEntity> places) = 0;
    // None when nothing (or nothing readable) is stored; never throws.
    virtual QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() = 0;
    // Throws Failure("place must be of type Place") for any other kind.
    virtual QCoro::Task<> saveCurrentUserPlace(PlaceEntity place) = 0;

    // The place the user set as their own; it wins over the device's place until cleared.
    // None when nothing (or nothing readable) is stored; never throws. A store that cannot keep
    // one throws Failure on save and clear.
    virtual QCoro::Task<std::optional<PlaceEntity>> getChosenUserPlace();
    virtual QCoro::Task<> saveChosenUserPlace(PlaceEntity place);
    virtual QCoro::Task<> clearChosenUserPlace();
};

} // namespace hourlune
