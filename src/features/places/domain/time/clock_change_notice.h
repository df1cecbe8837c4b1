#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <functional>
#include <memory>

class QSettings;

namespace hourlune {

class DesktopNotifications;

// The day before the clocks of the user's own zone change, one desktop notification says so
// ("Berlin: clocks go back 1 h at 03:00 tomorrow"). Asked at every tick of the app clock; each
// change is announced once, also across restarts (the last one announced is kept in `store`).
class ClockChangeNotice {
public:
    // `formatTime` writes the time of the change in the app's time format.
    ClockChangeNotice(std::shared_ptr<DesktopNotifications> notifications,
                      std::shared_ptr<QSettings> store,
                      std::function<QString(QTime)> formatTime = {});

    // `zone` is the own place's zone (the device's when empty), `name` what to call it, `now`
    // the real moment (not the dial's). Nothing happens while `enabled` is off.
    void check(const QString &zone, const QString &name, const QDateTime &now, bool enabled);

    // When what `check` says can next change: the zone's next midnight (a second after it), as
    // the notice is given on the day before the change. An hour on when that cannot be told.
    static QDateTime nextCheck(const QString &zone, const QDateTime &now);

    // The text for a change of `minutes` at `wallTime` (the zone's time just before it).
    static QString summary();
    static QString body(const QString &name, int minutes, const QString &wallTime);

    // The stored key of the last change announced.
    static constexpr const char *kStoreKey = "clock_change_notice";

private:
    std::shared_ptr<DesktopNotifications> m_notifications;
    std::shared_ptr<QSettings> m_store;
    std::function<QString(QTime)> m_formatTime;
    QString m_announced;
};

} // namespace hourlune
