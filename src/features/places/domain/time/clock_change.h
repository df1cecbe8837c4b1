#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <chrono>
#include <optional>

namespace hourlune {

// What day it is in a zone compared with the device, and when the zone's clocks change next.
namespace ClockChange {

// Calendar days from the device's date to the zone's date at `moment`: 1 when it is already
// tomorrow in the zone, -1 when it is still yesterday. 0 for an unknown zone.
int dayDelta(const QString &zone, const QDateTime &moment, const QTimeZone &device);
int dayDelta(const QString &zone, const QDateTime &moment);
// The zone's day of the week at `moment`, 1 (Monday) to 7 (Sunday); 0 for an invalid moment.
int weekday(const QString &zone, const QDateTime &moment);

struct Change {
    QDateTime at;      // UTC
    int minutes = 0;   // how far the clocks move: +60 forward, -60 back, -30 (Lord Howe)
    int daysAhead = 0; // from the zone's date at the moment asked to the zone's date of the change
    int weekday = 0;   // of the change's date in the zone, 1 (Monday) to 7 (Sunday)
};

// The zone's next change of offset after `moment`, if one comes within `within`. The next
// transition is kept per zone, so asking again for any moment before it does no zone work.
std::optional<Change> next(const QString &zone, const QDateTime &moment,
                           std::chrono::hours within = std::chrono::hours(7 * 24));

// How many times the zone database was asked (for tests of the cache).
int lookups();

} // namespace ClockChange

} // namespace hourlune
