#pragma once

#include "features/places/domain/entities/place_entity.h"

#include <QString>
#include <optional>

namespace hourlune {

// The city of the offline database a time zone is named after, with the database's English
// names: "Europe/Berlin" is Berlin, "America/Argentina/Buenos_Aires" Buenos Aires and
// "Asia/Ho_Chi_Minh" Ho Chi Minh City. None for a zone named after no city there ("Etc/UTC").
// Thread-safe; the answer per zone is kept.
struct ZoneCity {
    QString name;
    QString state;
    QString country;
    QString timezone;
    double latitude = 0;
    double longitude = 0;
};
std::optional<ZoneCity> offlineCityOfZone(const QString &zone);

// What a zone's id calls it: "UTC" for the universal zones, "UTC+5" for a fixed offset
// ("Etc/GMT-5" is five hours ahead), otherwise its last part with spaces ("Buenos Aires",
// "EST5EDT").
QString zoneDisplayName(const QString &zone);

// A place for the zone named by zoneDisplayName, without address or position: shown when no
// city is known for it.
Place zoneOnlyPlace(const QString &zone);

} // namespace hourlune
