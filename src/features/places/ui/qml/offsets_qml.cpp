/*
 * Hands the offset and clock-change functions to QML in types it can use: seconds as doubles,
 * strings and maps. It keeps no state of its own and reads the device's zone anew at each call
 * that needs it. Nothing here has a notify signal, so a binding recomputes when the properties it
 * passes in change.
 */
#include "offsets_qml.h"

#include "features/places/domain/time/clock_change.h"
#include "features/places/domain/time/shown_offset.h"
#include "shared/domain/entities/timezone.h"

#include <cmath>

namespace hourlune {

double OffsetsQml::zoneOffsetSeconds(const QString &zone, const QDateTime &moment) const {
    return double(ShownOffset::zoneOffset(zone, moment).count()) / 1000.0;
}

QString OffsetsQml::shownText(const QString &zone, const QDateTime &moment, bool relative) const {
    return ShownOffset::text(zone, moment, relative);
}

double OffsetsQml::shownSeconds(const QString &zone, const QDateTime &moment, bool relative) const {
    return double(ShownOffset::shown(zone, moment, relative).count()) / 1000.0;
}

double OffsetsQml::deviceOffsetSeconds(const QDateTime &moment) const {
    const QTimeZone zone = localTimeZone();
    const QDateTime at = moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
    // An invalid device zone counts as UTC, as in ShownOffset, so for the same valid moment the
    // zone's offset minus this one equals the relative shownSeconds.
    return zone.isValid() ? zone.offsetFromUtc(at) : 0;
}

int OffsetsQml::dayDelta(const QString &zone, const QDateTime &moment) const {
    return ClockChange::dayDelta(zone, moment);
}

int OffsetsQml::weekday(const QString &zone, const QDateTime &moment) const {
    return ClockChange::weekday(zone, moment);
}

QVariantMap OffsetsQml::clockChange(const QString &zone, const QDateTime &moment) const {
    const auto change = ClockChange::next(zone, moment);
    // In QML the fields of an empty map read as undefined, so test one of them before using the
    // rest.
    if (!change)
        return {};
    return {{QStringLiteral("minutes"), change->minutes},
            {QStringLiteral("daysAhead"), change->daysAhead},
            {QStringLiteral("weekday"), change->weekday}};
}

QString OffsetsQml::formatShift(double seconds) const {
    // Rounding NaN or infinity to an integer has no defined result, so such a shift counts as
    // none.
    if (!std::isfinite(seconds))
        seconds = 0;
    // Rounded, not cut, to milliseconds: 5399.9996 s becomes 5400000 ms, which keeps a tiny
    // floating-point error from showing 01:29 for 01:30.
    return DurationFormat::format(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
}

} // namespace hourlune
