#pragma once

#include <QString>
#include <QTimeZone>
#include <chrono>
#include <nlohmann/json_fwd.hpp>
#include <qcoro/qcorotask.h>

namespace hourlune {

// A zone by its IANA name, exactly as Google answered it or as it was stored.
class Timezone {
public:
    Timezone() = default;
    explicit Timezone(QString location)
        : m_location(std::move(location)) {}

    const QString &location() const { return m_location; }

    // {"location": "<name>"}; throws Failure when "location" is missing or not text.
    static Timezone fromMap(const nlohmann::ordered_json &map);
    nlohmann::ordered_json toMap() const;

    // The zone's UTC offset at the real current instant; never fails (unknown zones give
    // kFallbackOffset).
    std::chrono::milliseconds offset() const;
    std::chrono::milliseconds offsetAt(const QDateTime &instant) const;

    QString toString() const { return QStringLiteral("Timezone(%1)").arg(m_location); }
    bool operator==(const Timezone &other) const = default;

private:
    QString m_location;
};

// An unknown zone is shown as UTC rather than hiding the card.
inline constexpr std::chrono::milliseconds kFallbackOffset{0};

// Resolves an IANA name, including the old spellings Google still answers with
// ("Asia/Calcutta", "Asia/Katmandu", "Asia/Saigon"). Only ids of the IANA shape that name a
// zone of the tz database (or a known alias) are looked up; anything else gives an invalid
// zone and a warning in the log.
QTimeZone resolveTimeZone(const QString &name);

// The device's zone as the app knows it: UTC until processTimezones() has finished.
QTimeZone localTimeZone();
// Sets it; for tests and for processTimezones().
void setLocalTimeZone(const QTimeZone &zone);

// Where the device's zone name comes from (the system, or a test).
using LocalZoneNameSource = std::function<QCoro::Task<QString>()>;
QCoro::Task<QString> systemLocalZoneName();

// Prepares the zone database and fixes the local zone. Throws Failure when the system names no
// zone or one the database does not know; the local zone then stays UTC.
QCoro::Task<> processTimezones(LocalZoneNameSource source = systemLocalZoneName);

// Texts of durations: `format` for the dial's shift, `formatUTCOffset` for zone offsets.
namespace DurationFormat {
QString format(std::chrono::milliseconds duration);
QString formatUTCOffset(std::chrono::milliseconds duration);
} // namespace DurationFormat

} // namespace hourlune
