/*
 * Answers calendar questions about a zone at a moment: its date against the device's, its weekday
 * and its next change of offset. The change comes from a transition kept per zone, which is then
 * dropped if it lies too far ahead or moves no clock, and otherwise turned into dates of that
 * zone. The kept transitions and the lookup counter are statics without a lock, so calls that look
 * for a change must not overlap across threads.
 */
#include "features/places/domain/time/clock_change.h"

#include "shared/domain/entities/timezone.h"

#include <QHash>

namespace hourlune::ClockChange {

namespace {

int g_lookups = 0;

// The zone's next transition as seen from `from`: valid for every moment in [from, at).
struct Known {
    QDateTime from;
    QDateTime at; // invalid: no transition after `from`
    int minutes = 0;
};

// Answers from the kept entry while `moment` lies in its range; a later moment, or one before
// `from`, asks the zone again and replaces the entry. A zone with rules but no further transition
// is kept too, with an invalid `at`, so it is not asked again for later moments. An unknown zone
// or one without transitions gives none and is not kept.
std::optional<Known> transitionAfter(const QString &zone, const QDateTime &moment) {
    static QHash<QString, Known> known;
    const auto it = known.constFind(zone);
    if (it != known.constEnd() && it->from <= moment && (!it->at.isValid() || moment < it->at))
        return *it;
    const QTimeZone tz = resolveTimeZone(zone);
    if (!tz.isValid() || !tz.hasTransitions())
        return std::nullopt;
    ++g_lookups;
    Known entry{moment, {}, 0};
    const QTimeZone::OffsetData next = tz.nextTransition(moment);
    if (next.atUtc.isValid()) {
        entry.at = next.atUtc;
        // The offset from the transition on, minus the offset one second before it: 7200 s after
        // 3600 s gives +60 minutes.
        entry.minutes = (next.offsetFromUtc - tz.offsetFromUtc(next.atUtc.addSecs(-1))) / 60;
    }
    // Zones come from the user's and friends' lists; a bound keeps hostile input harmless.
    if (known.size() >= 4096)
        known.clear();
    known.insert(zone, entry);
    return entry;
}

} // namespace

int dayDelta(const QString &zone, const QDateTime &moment, const QTimeZone &device) {
    const QTimeZone tz = resolveTimeZone(zone);
    if (!tz.isValid() || !moment.isValid())
        return 0;
    // Both dates are taken at the same instant: 22:00 UTC on the 5th is 07:00 on the 6th at +9 and
    // 17:00 on the 5th at -5, so the result is 1.
    const QDate there = moment.toTimeZone(tz).date();
    const QDate here = device.isValid() ? moment.toTimeZone(device).date() : moment.toUTC().date();
    return int(here.daysTo(there));
}

int dayDelta(const QString &zone, const QDateTime &moment) {
    return dayDelta(zone, moment, localTimeZone());
}

int weekday(const QString &zone, const QDateTime &moment) {
    if (!moment.isValid())
        return 0;
    const QTimeZone tz = resolveTimeZone(zone);
    return (tz.isValid() ? moment.toTimeZone(tz) : moment.toUTC()).date().dayOfWeek();
}

std::optional<Change> next(const QString &zone, const QDateTime &moment,
                           std::chrono::hours within) {
    if (!moment.isValid())
        return std::nullopt;
    const std::optional<Known> known = transitionAfter(zone, moment);
    // A transition may leave the total offset as it was, for example when only the abbreviation
    // changes; with 0 minutes no clock moves, so it is not reported.
    if (!known || !known->at.isValid() || known->minutes == 0)
        return std::nullopt;
    // A change exactly `within` away still counts.
    if (moment.secsTo(known->at) > std::chrono::duration_cast<std::chrono::seconds>(within).count())
        return std::nullopt;
    const QTimeZone tz = resolveTimeZone(zone);
    const QDate today = moment.toTimeZone(tz).date();
    // The date is the zone's, not UTC's: asked on a Saturday in Berlin about a change at 01:00 UTC
    // on Sunday, this gives daysAhead 1 and weekday 7.
    const QDate day = known->at.toTimeZone(tz).date();
    return Change{known->at, known->minutes, int(today.daysTo(day)), day.dayOfWeek()};
}

int lookups() {
    return g_lookups;
}

} // namespace hourlune::ClockChange
