#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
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
    // A shift of the clocks, formatted "+HH:MM" (the dial's reset button).
    Q_INVOKABLE QString formatShift(double seconds) const;
};

} // namespace hourlune
