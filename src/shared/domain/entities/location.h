#pragma once

#include <QString>
#include <nlohmann/json_fwd.hpp>

namespace hourlune {

struct LocationPoint {
    double latitude = 0;
    double longitude = 0;

    bool operator==(const LocationPoint &other) const = default;
    QString toString() const;
};

struct LocationAddress {
    QString name;
    QString description;
    QString country;

    bool operator==(const LocationAddress &other) const = default;
    QString toString() const;
};

} // namespace hourlune
