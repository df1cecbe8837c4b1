#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

namespace hourlune {

// The wall clock the app shows, with one alarm set on it. The clocks on screen turn when the
// alarm rings at a minute boundary, and are read anew at once when the wall clock is set (an NTP
// step, the user, a resume from sleep) or the system's time zone changes.
class WallClock : public QObject {
    Q_OBJECT
public:
    // After the minute boundary: a reading on the ring is surely in the new minute.
    static constexpr std::chrono::milliseconds kAfterMinute{5};

    using QObject::QObject;

    virtual QDateTime now() const = 0;
    // Rings `alarm` once, when the wall clock reaches `at` (at once if it has); replaces the
    // alarm set before.
    virtual void setAlarm(const QDateTime &at) = 0;
    virtual void clearAlarm() = 0;
    virtual bool hasAlarm() const = 0;

    // The first minute boundary after `now`, plus kAfterMinute.
    static QDateTime nextMinute(const QDateTime &now);

    // The system's: on Linux an alarm on the real-time clock that also tells when the clock
    // was set, and a watch on the system's time zone; elsewhere a TimerWallClock.
    static std::unique_ptr<WallClock> system();

Q_SIGNALS:
    void alarm();
    // The wall clock was set while an alarm was set; the alarm is gone.
    void jumped();
    // The system's time zone may have changed.
    void zoneChanged();
};

// A reading and a timer that counts elapsed time: it cannot tell when the wall clock is set, so
// it never waits longer than `longestWait` and rings early then. The clocks so stay within that
// of the wall clock even when it is set.
class TimerWallClock : public WallClock {
    Q_OBJECT
public:
    using Reading = std::function<QDateTime()>;
    static constexpr std::chrono::seconds kLongestWait{30};

    explicit TimerWallClock(Reading read = &QDateTime::currentDateTime,
                            std::chrono::milliseconds longestWait = kLongestWait,
                            QObject *parent = nullptr);

    QDateTime now() const override { return m_read(); }
    void setAlarm(const QDateTime &at) override;
    void clearAlarm() override { m_timer.stop(); }
    bool hasAlarm() const override { return m_timer.isActive(); }

private:
    Reading m_read;
    std::chrono::milliseconds m_longestWait;
    QTimer m_timer;
};

} // namespace hourlune
