/*
 * Gives QML the zone arithmetic of ShownOffset and ClockChange as plain numbers, texts and maps,
 * and builds the copied time lines on top of it. The object holds no state of its own: each call
 * works from its arguments, the device's zone and clock, and the app's clock format. Durations
 * arrive in milliseconds and leave as seconds.
 */
#include "offsets_qml.h"

#include "features/places/domain/time/clock_change.h"
#include "features/places/domain/time/shown_offset.h"
#include "shared/domain/entities/timezone.h"
#include "widgets/clock_format.h"

#include <QCoreApplication>
#include <QStringList>

#include <cmath>

namespace hourlune {

double OffsetsQml::zoneOffsetSeconds(const QString &zone, const QDateTime &moment) const {
    // Divided as a double, so parts of a second survive: 20,700,000 ms (+5:45) gives 20700.0.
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
    // An invalid moment, such as an unset date in QML, counts as now.
    const QDateTime at = moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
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
    // QML gets an empty map here, so a reader must test for `minutes` before using it.
    if (!change)
        return {};
    return {{QStringLiteral("minutes"), change->minutes},
            {QStringLiteral("daysAhead"), change->daysAhead},
            {QStringLiteral("weekday"), change->weekday}};
}

QString OffsetsQml::timeLine(const QString &name, const QString &zone,
                             const QDateTime &moment) const {
    const QDateTime at = moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
    // Taken at `at`, not `moment`, so weekday, time and offset in the line all belong to the same
    // instant.
    const auto offset = ShownOffset::zoneOffset(zone, at);
    // Still marked as UTC but shifted, so its date and time fields read as the zone's wall clock.
    // Monday 23:30 UTC at +1 h becomes Tuesday 00:30; use it for reading fields only, as it is no
    // longer the real instant.
    const QDateTime wall = at.toUTC().addMSecs(offset.count());
    static const char *const days[] = {
        QT_TRANSLATE_NOOP("AppLocalizations", "Mon"), QT_TRANSLATE_NOOP("AppLocalizations", "Tue"),
        QT_TRANSLATE_NOOP("AppLocalizations", "Wed"), QT_TRANSLATE_NOOP("AppLocalizations", "Thu"),
        QT_TRANSLATE_NOOP("AppLocalizations", "Fri"), QT_TRANSLATE_NOOP("AppLocalizations", "Sat"),
        QT_TRANSLATE_NOOP("AppLocalizations", "Sun")};
    // dayOfWeek counts from 1 (Monday), the array from 0: Tuesday is 2 and takes days[1]. The
    // macro above only marks the names for translation; the lookup happens here, so it follows the
    // current language.
    const QString day =
        QCoreApplication::translate("AppLocalizations", days[wall.date().dayOfWeek() - 1]);
    const QString utcOffset = DurationFormat::formatUTCOffset(offset);
    // A zero offset is written "UTC", not "UTC0".
    const QString utc =
        utcOffset == QLatin1String("0") ? QStringLiteral("UTC") : QStringLiteral("UTC") + utcOffset;
    const QString time = ClockFormat::instance().text(wall.time());
    // Names come from other people too: one line, whatever they hold.
    const QString place = name.simplified();
    // Without a name the line needs its own pattern, as "in" would have nothing after it.
    if (place.isEmpty())
        return QCoreApplication::translate("AppLocalizations", "%1 %2 (%3)").arg(day, time, utc);
    return QCoreApplication::translate("AppLocalizations", "%1 %2 in %3 (%4)")
        .arg(day, time, place, utc);
}

QString OffsetsQml::timeLines(const QVariantList &places, const QDateTime &moment) const {
    QStringList lines;
    for (const QVariant &entry : places) {
        const QVariantMap place = entry.toMap();
        // A missing key reads as an empty text, so an entry without a name still gives a line, in
        // the short form.
        lines << timeLine(place.value(QStringLiteral("name")).toString(),
                          place.value(QStringLiteral("timezone")).toString(), moment);
    }
    return lines.join(u'\n');
}

QString OffsetsQml::formatShift(double seconds) const {
    // NaN and infinity have no whole millisecond value to round to, so they count as no shift.
    if (!std::isfinite(seconds))
        seconds = 0;
    return DurationFormat::format(std::chrono::milliseconds(std::llround(seconds * 1000.0)));
}

} // namespace hourlune
