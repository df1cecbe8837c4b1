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
    // The place the user set as their own; it wins over every other until they clear it.
    std::optional<PlaceEntity> chosenUserPlace;
    // The system's time zone and the city it is named after (or a place named after the zone).
    QString systemZone;
    std::optional<PlaceEntity> systemZonePlace;

    // A field left out (or given as none) keeps its value: the current place can be replaced,
    // never cleared.
    PlacesBlocState copyWith(std::optional<QList<PlaceEntity>> places = std::nullopt,
                             std::optional<PlaceEntity> currentUserPlace = std::nullopt,
                             std::optional<LocationPermission> permission = std::nullopt,
                             std::optional<bool> isUserLocationLoading = std::nullopt) const;
    QString toString() const;
};

// Reads the stored list (once); unless `storedOnly`, also starts watching the system zone and
// looking up the device's place.
struct PlacesBlocEventLoad {
    bool storedOnly = false;
    QString toString() const {
        return storedOnly ? QStringLiteral("PlacesBlocEventLoad(stored only)")
                          : QStringLiteral("PlacesBlocEventLoad");
    }
};

struct PlacesBlocEventGetUserLocation {
    QString toString() const { return QStringLiteral("PlacesBlocEventGetUserLocation"); }
};

// The user set their own place.
struct PlacesBlocEventSetUserPlace {
    PlaceEntity place;
    QString toString() const {
        return QStringLiteral("PlacesBlocEventSetUserPlace(%1)").arg(place.toString());
    }
};

// The user cleared their own place: the device's (or the system zone's) is shown again.
struct PlacesBlocEventUseDeviceLocation {
    QString toString() const { return QStringLiteral("PlacesBlocEventUseDeviceLocation"); }
};

// The system's time zone is now `zone` (also at start).
struct PlacesBlocEventSystemZone {
    QString zone;
    QString toString() const { return QStringLiteral("PlacesBlocEventSystemZone(%1)").arg(zone); }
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
