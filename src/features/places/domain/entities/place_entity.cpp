/*
 * Converts places to and from JSON. toBackendMap writes the members both kinds share, and
 * Place::toMap puts the id in front of them. The two readers treat faults differently:
 * Place::fromMap throws, so its caller must handle a bad record, while UserPlace::fromMap logs the
 * fault and returns none. Place::from turns a general entity back into a Place after checking its
 * kind.
 */
#include "features/places/domain/entities/place_entity.h"

#include "features/diagnostics/log.h"
#include "shared/errors/failure.h"

#include <nlohmann/json.hpp>

namespace hourlune {

namespace {

using Json = nlohmann::ordered_json;

// Only absence is a fault here: a member that is present but null is returned, and the caller's
// reader judges it. The reference points into the map, so it must not outlive it.
const Json &requireMember(const Json &map, const char *key, const char *owner) {
    const auto it = map.find(key);
    if (it == map.end())
        throw Failure(
            QStringLiteral("%1: \"%2\" is missing").arg(QLatin1String(owner), QLatin1String(key)));
    return *it;
}

// Null means no name; a number or any other type throws.
std::optional<QString> readName(const Json &value, const char *owner) {
    if (value.is_null())
        return std::nullopt;
    if (!value.is_string())
        throw Failure(QStringLiteral("%1: \"name\" is not text").arg(QLatin1String(owner)));
    return QString::fromStdString(value.get<std::string>());
}

// Writes null for an empty value instead of leaving the key out, because Place::fromMap rejects a
// map with a missing key.
Json optionalMap(const auto &value) {
    return value ? value->toMap() : Json(nullptr);
}

} // namespace

Json PlaceEntity::toBackendMap() const {
    Json map = Json::object();
    map["name"] = name ? Json(name->toStdString()) : Json(nullptr);
    map["timezone"] = timezone.toMap();
    map["address"] = optionalMap(address);
    map["location"] = optionalMap(location);
    return map;
}

QString PlaceEntity::toString() const {
    // The texts go into one arg call, so a "%1" inside a name is not taken for a placeholder.
    return QStringLiteral("%1(id: %2, name: %3, timezone: %4)")
        .arg(isPlace() ? QStringLiteral("Place") : QStringLiteral("UserPlace"), id,
             name.value_or(QStringLiteral("null")), timezone.location());
}

Place::Place(QString id_, std::optional<QString> name_, std::optional<LocationAddress> address_,
             Timezone timezone_, std::optional<LocationPoint> location_) {
    kind = Kind::Place;
    id = std::move(id_);
    name = std::move(name_);
    address = std::move(address_);
    timezone = std::move(timezone_);
    location = location_;
}

Place Place::fromMap(const Json &map) {
    if (!map.is_object())
        throw Failure(QStringLiteral("Place: expected an object"));
    const Json &id = requireMember(map, "id", "Place");
    if (!id.is_string())
        throw Failure(QStringLiteral("Place: \"id\" is not text"));
    // The kind is not read from the map; a default Place already has the right one.
    Place place;
    place.id = QString::fromStdString(id.get<std::string>());
    place.name = readName(requireMember(map, "name", "Place"), "Place");
    place.timezone = Timezone::fromMap(requireMember(map, "timezone", "Place"));
    place.address = LocationAddress::fromMap(requireMember(map, "address", "Place"));
    place.location = LocationPoint::fromMap(requireMember(map, "location", "Place"));
    return place;
}

Json Place::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    // Held in a named variable because items() only refers to the object, which must live through
    // the loop.
    const Json rest = toBackendMap();
    for (const auto &[key, value] : rest.items())
        map[key] = value;
    return map;
}

Place Place::from(const PlaceEntity &entity) {
    if (!entity.isPlace())
        throw Failure(QStringLiteral("place must be of type Place"));
    Place place;
    // Copies the shared part, id and kind included. Place adds no fields of its own, so nothing is
    // lost.
    static_cast<PlaceEntity &>(place) = entity;
    return place;
}

// A UserPlace gets no id when read, so none is written.
Json UserPlace::toMap() const {
    return toBackendMap();
}

std::optional<UserPlace> UserPlace::fromMap(const Json &map) {
    // Null is an ordinary "no place" and is not logged, unlike the faults caught below.
    if (map.is_null())
        return std::nullopt;
    try {
        if (!map.is_object())
            throw Failure(QStringLiteral("UserPlace: expected an object"));
        UserPlace place;
        // Absent members read as null: an older or partial record still shows its zone.
        const auto value = [&map](const char *key) {
            // Returns a copy, so an absent member and a stored null look the same to the code
            // below.
            const auto it = map.find(key);
            return it == map.end() ? Json(nullptr) : *it;
        };
        // An absent name is fine, but one that is not text throws and costs the whole place.
        place.name = readName(value("name"), "UserPlace");
        // The one member that must be present; without it the result is none.
        place.timezone = Timezone::fromMap(requireMember(map, "timezone", "UserPlace"));
        // Null is filtered out first, so the field stays empty and the address reader is called
        // only when there is something to read.
        if (const Json address = value("address"); !address.is_null())
            place.address = LocationAddress::fromMap(address);
        if (const Json location = value("location"); !location.is_null())
            place.location = LocationPoint::fromMap(location);
        return place;
    } catch (const std::exception &error) {
        Log::instance().warning(QStringLiteral("Unreadable place on a user record: %1")
                                    .arg(QString::fromUtf8(error.what())));
        return std::nullopt;
    }
}

} // namespace hourlune
