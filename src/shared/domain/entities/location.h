#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace hourlune {

struct LocationPoint {
    double latitude = 0;
    double longitude = 0;

    // {"longitude": .., "latitude": ..} in this order. Throws Failure when a member is missing
    // or not a number.
    static LocationPoint fromMap(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toMap() const;

    bool operator==(const LocationPoint &other) const = default;
    QString toString() const;
};

struct LocationAddress {
    QString name;
    QString description;
    QString country;

    // {"name", "description", "country"} in this order, all text. Throws Failure otherwise.
    static LocationAddress fromMap(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toMap() const;

    bool operator==(const LocationAddress &other) const = default;
    QString toString() const;
};

} // namespace hourlune
