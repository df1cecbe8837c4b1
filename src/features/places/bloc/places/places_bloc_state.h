#pragma once

#include "features/places/data/device/geolocation.h"
#include "features/places/domain/entities/place_entity.h"

#include <QList>
#include <QString>
#include <optional>

namespace hourlune {

// What the world clock shows: the user's places and the device's own place.
struct PlacesBlocState {
    QList<PlaceEntity> places;
    std::optional<PlaceEntity> currentUserPlace;
    LocationPermission permission = LocationPermission::denied;
    bool isUserLocationLoading = false;

    // A field left out (or given as none) keeps its value: the current place can be replaced,
    // never cleared.
    PlacesBlocState copyWith(std::optional<QList<PlaceEntity>> places = std::nullopt,
                             std::optional<PlaceEntity> currentUserPlace = std::nullopt,
                             std::optional<LocationPermission> permission = std::nullopt,
                             std::optional<bool> isUserLocationLoading = std::nullopt) const;
    QString toString() const;
};

struct PlacesBlocEventLoad {
    QString toString() const { return QStringLiteral("PlacesBlocEventLoad"); }
};

struct PlacesBlocEventGetUserLocation {
    QString toString() const { return QStringLiteral("PlacesBlocEventGetUserLocation"); }
};

struct PlacesBlocEventCreate {
    PlaceEntity place;
    QString toString() const {
        return QStringLiteral("PlacesBlocEventCreate(%1)").arg(place.toString());
    }
};

struct PlacesBlocEventDelete {
    PlaceEntity place;
    QString toString() const {
        return QStringLiteral("PlacesBlocEventDelete(%1)").arg(place.toString());
    }
};

// `newIndex` counts positions in the list before the place is taken out, as a reorderable list
// reports them: one step down is the place's index plus 2, one step up its index minus 1.
struct PlacesBlocEventMove {
    PlaceEntity place;
    int newIndex = 0;
    QString toString() const {
        return QStringLiteral("PlacesBlocEventMove(%1, %2)").arg(place.toString()).arg(newIndex);
    }
};

} // namespace hourlune
