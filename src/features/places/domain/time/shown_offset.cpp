/*
 * Works out the offset to display for a zone, either from UTC or from the device, and its text.
 * The text functions build on `shown`, which builds on `zoneOffset`, so number and text agree for
 * the same arguments. The overloads without a device use the local time zone, and an invalid
 * moment means now.
 */
#include "features/places/domain/time/shown_offset.h"

#include "shared/domain/entities/timezone.h"

namespace hourlune::ShownOffset {

std::chrono::milliseconds zoneOffset(const QString &zone, const QDateTime &moment) {
    return Timezone(zone).offsetAt(moment.isValid() ? moment : QDateTime::currentDateTimeUtc());
}

std::chrono::milliseconds shown(const QString &zone, const QDateTime &moment, bool relative,
                                const QTimeZone &device) {
    // Fixed once, so that with an invalid moment both offsets are still read at one instant and
    // not on two sides of a change.
    const QDateTime at = moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
    const std::chrono::milliseconds offset = zoneOffset(zone, at);
    if (!relative)
        return offset;
    const std::chrono::milliseconds own = device.isValid()
                                              ? std::chrono::seconds(device.offsetFromUtc(at))
                                              : std::chrono::milliseconds(0);
    // A zone at +5:45 seen from a device at +1:00 gives 20700 s - 3600 s = 17100 s, shown as
    // +4:45. An invalid device zone counts as UTC.
    return offset - own;
}

std::chrono::milliseconds shown(const QString &zone, const QDateTime &moment, bool relative) {
    return shown(zone, moment, relative, localTimeZone());
}

QString text(const QString &zone, const QDateTime &moment, bool relative, const QTimeZone &device) {
    return DurationFormat::formatUTCOffset(shown(zone, moment, relative, device));
}

QString text(const QString &zone, const QDateTime &moment, bool relative) {
    return text(zone, moment, relative, localTimeZone());
}

} // namespace hourlune::ShownOffset
