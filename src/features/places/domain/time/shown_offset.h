#pragma once

#include <QDateTime>
#include <QString>
#include <QTimeZone>
#include <chrono>

namespace hourlune {

// The offset a card shows for a zone at the moment the clocks show. Both the zone's offset and
// the device's are taken at that same moment, so a place in the device's own zone shows zero
// even when the dial moves across a daylight-saving change.
namespace ShownOffset {

// The zone's UTC offset at `moment` (kFallbackOffset for an unknown zone).
std::chrono::milliseconds zoneOffset(const QString &zone, const QDateTime &moment);

// The zone's offset, minus the device's offset at `moment` when `relative` is on.
std::chrono::milliseconds shown(const QString &zone, const QDateTime &moment, bool relative,
                                const QTimeZone &device);
std::chrono::milliseconds shown(const QString &zone, const QDateTime &moment, bool relative);

// `shown`, formatted like "+5:45", "-3:30", "0".
QString text(const QString &zone, const QDateTime &moment, bool relative, const QTimeZone &device);
QString text(const QString &zone, const QDateTime &moment, bool relative);

} // namespace ShownOffset

} // namespace hourlune
