#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// Zone offsets and their texts for the cards of places and friends (QML singleton `Offsets`).
class OffsetsQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Offsets)
    QML_SINGLETON

public:
    using QObject::QObject;

    // The zone's UTC offset at `moment`, in seconds: what its wall clock adds to UTC.
    Q_INVOKABLE double zoneOffsetSeconds(const QString &zone, const QDateTime &moment) const;
    // The shown offset at `moment`, formatted ("+5:45", "-3:30", "0"); relative to the device's
    // own offset at that moment when `relative` is on.
    Q_INVOKABLE QString shownText(const QString &zone, const QDateTime &moment,
                                  bool relative) const;
    Q_INVOKABLE double shownSeconds(const QString &zone, const QDateTime &moment,
                                    bool relative) const;
    // The device's own UTC offset at `moment`, in seconds.
    Q_INVOKABLE double deviceOffsetSeconds(const QDateTime &moment) const;
    // Calendar days from the device's date to the zone's at `moment` (1: already tomorrow).
    Q_INVOKABLE int dayDelta(const QString &zone, const QDateTime &moment) const;
    // The zone's day of the week at `moment`, 1 (Monday) to 7 (Sunday).
    Q_INVOKABLE int weekday(const QString &zone, const QDateTime &moment) const;
    // The zone's next change of offset within 7 days of `moment`: {minutes (+60 forward, -60
    // back), daysAhead (0 today there, 1 tomorrow), weekday (1 Monday to 7 Sunday)}; empty when
    // none comes.
    Q_INVOKABLE QVariantMap clockChange(const QString &zone, const QDateTime &moment) const;
    // The line "Copy time" puts on the clipboard: "Tue 15:00 in Berlin (UTC+1)", the zone's
    // weekday and wall time at `moment` in the app's time format and its offset from UTC
    // (never relative: the reader of a chat lives elsewhere). No name: "Tue 15:00 (UTC+1)".
    Q_INVOKABLE QString timeLine(const QString &name, const QString &zone,
                                 const QDateTime &moment) const;
    // One such line per place ({name, timezone}), in order, joined by line breaks.
    Q_INVOKABLE QString timeLines(const QVariantList &places, const QDateTime &moment) const;
    // A shift of the clocks, formatted "+HH:MM" (the dial's reset button).
    Q_INVOKABLE QString formatShift(double seconds) const;
};

} // namespace hourlune
