/*
 * Converts coordinates and addresses to and from ordered JSON objects. Both fromMap() functions go
 * through member() to find a key and then check its type in coordinate() or text(), so bad input
 * ends in a Failure that names the type instead of a partly filled value.
 */
#include "shared/domain/entities/location.h"

#include "shared/errors/failure.h"

#include <nlohmann/json.hpp>

namespace hourlune {

namespace {

const nlohmann::ordered_json &member(const nlohmann::ordered_json &map, const char *key,
                                     const char *owner) {
    // Tested apart because find() on a non-object also returns end(), which would be reported as a
    // missing key.
    if (!map.is_object())
        throw Failure(QStringLiteral("%1: expected an object").arg(QLatin1String(owner)));
    const auto it = map.find(key);
    if (it == map.end())
        throw Failure(
            QStringLiteral("%1: \"%2\" is missing").arg(QLatin1String(owner), QLatin1String(key)));
    return *it;
}

// Coordinates are written with a fraction, but a whole number written without one is the same
// coordinate: any JSON number is accepted.
double coordinate(const nlohmann::ordered_json &map, const char *key) {
    const auto &value = member(map, key, "LocationPoint");
    if (!value.is_number())
        throw Failure(
            QStringLiteral("LocationPoint: \"%1\" is not a number").arg(QLatin1String(key)));
    return value.get<double>();
}

QString text(const nlohmann::ordered_json &map, const char *key) {
    const auto &value = member(map, key, "LocationAddress");
    if (!value.is_string())
        throw Failure(
            QStringLiteral("LocationAddress: \"%1\" is not text").arg(QLatin1String(key)));
    return QString::fromStdString(value.get<std::string>());
}

} // namespace

LocationPoint LocationPoint::fromMap(const nlohmann::ordered_json &map) {
    LocationPoint point;
    point.longitude = coordinate(map, "longitude");
    point.latitude = coordinate(map, "latitude");
    return point;
}

nlohmann::ordered_json LocationPoint::toMap() const {
    // A list made only of pairs that start with a string becomes an object, and ordered_json keeps
    // the order written here.
    return nlohmann::ordered_json{{"longitude", longitude}, {"latitude", latitude}};
}

QString LocationPoint::toString() const {
    // Latitude comes first here, unlike in the map. 17 significant digits tell any two different
    // doubles apart: 0.1 prints as 0.10000000000000001.
    return QStringLiteral("LocationPoint(%1, %2)")
        .arg(latitude, 0, 'g', 17)
        .arg(longitude, 0, 'g', 17);
}

LocationAddress LocationAddress::fromMap(const nlohmann::ordered_json &map) {
    LocationAddress address;
    address.name = text(map, "name");
    address.description = text(map, "description");
    address.country = text(map, "country");
    return address;
}

nlohmann::ordered_json LocationAddress::toMap() const {
    return nlohmann::ordered_json{{"name", name.toStdString()},
                                  {"description", description.toStdString()},
                                  {"country", country.toStdString()}};
}

QString LocationAddress::toString() const {
    // One arg() call with three values fills the places in a single pass, so a "%2" inside the
    // name is left as it is.
    return QStringLiteral("LocationAddress(%1, %2, %3)").arg(name, description, country);
}

} // namespace hourlune
