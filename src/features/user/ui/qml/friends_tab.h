#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// Small services of the friends screens (QML singleton `FriendsTab`).
class FriendsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The device's UTC offset at `moment`, in seconds.
    Q_INVOKABLE static double deviceOffsetSeconds(const QDateTime &moment);
    // "UTC +5:30" for Kolkata, "UTC +5:45" for Kathmandu, "UTC -3:30", "UTC +1", "UTC +0".
    Q_INVOKABLE static QString utcLabel(const QDateTime &moment);
    Q_INVOKABLE static QString utcLabelFor(int offsetSeconds);
    // Puts `text` on the system clipboard ("" too).
    Q_INVOKABLE static void copyToClipboard(const QString &text);
    // A line in the in-app log.
    Q_INVOKABLE static void log(const QString &message);
};

} // namespace hourlune
