#pragma once

#include "shared/domain/entities/location.h"
#include "shared/domain/entities/timezone.h"

#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace hourlune {

// A place the world clock follows. Lists hold it by value; `kind` tells which record it came
// from, so a `Place` put into a list of entities stays recognisable as one.
struct PlaceEntity {
    enum class Kind { Place, UserPlace };

    Kind kind = Kind::Place;
    QString id;
    std::optional<QString> name;
    std::optional<LocationAddress> address;
    Timezone timezone;
    std::optional<LocationPoint> location;

    bool isPlace() const { return kind == Kind::Place; }

    // The map form without "id": "name", "timezone", "address", "location" in this order (the
    // form a backend user record carries).
    nlohmann::ordered_json toBackendMap() const;

    bool operator==(const PlaceEntity &other) const = default;
    QString toString() const;
};

// The record of the user's own list and of the device's place, as stored locally.
struct Place : PlaceEntity {
    Place() = default;
    Place(QString id, std::optional<QString> name, std::optional<LocationAddress> address,
          Timezone timezone, std::optional<LocationPoint> location);

    // Requires "id" (text), "name" (text or null), "timezone", "address" and "location"
    // (objects). Throws Failure naming what is wrong.
    static Place fromMap(const nlohmann::ordered_json &map);
    // "id", "name", "timezone", "address", "location" in this order.
    nlohmann::ordered_json toMap() const;

    // Throws Failure("place must be of type Place") for any other kind.
    static Place from(const PlaceEntity &entity);
};

// A place read from a backend user record: no id, and name, address and location may be none.
struct UserPlace : PlaceEntity {
    UserPlace() { kind = Kind::UserPlace; }

    // None for null or a map that cannot be read (the fault is logged, never thrown): a
    // friend with a damaged place still shows.
    static std::optional<UserPlace> fromMap(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toMap() const;
};

} // namespace hourlune
