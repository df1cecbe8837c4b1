#pragma once

#include "features/main/bloc/app/wall_clock.h"

#include <chrono>

namespace hourlune {

// A wall clock a test moves by hand, telling what the kernel's would: an alarm rings at its
// moment as the clock passes it, and a set of the clock is told only while an alarm is set.
class ManualWallClock : public WallClock {
public:
    explicit ManualWallClock(QDateTime start)
        : m_now(std::move(start)) {}

    QDateTime now() const override { return m_now; }
    void setAlarm(const QDateTime &at) override {
        m_alarm = at;
        ++alarmsSet;
    }
    void clearAlarm() override { m_alarm = QDateTime(); }
    bool hasAlarm() const override { return m_alarm.isValid(); }
    QDateTime alarmAt() const { return m_alarm; }

    // Moves on by `by`, ringing each alarm on the way at its own moment.
    void advance(std::chrono::milliseconds by) {
        const QDateTime end = m_now.addMSecs(by.count());
        while (m_alarm.isValid() && m_alarm <= end) {
            m_now = std::max(m_now, m_alarm);
            m_alarm = QDateTime();
            ++rings;
            Q_EMIT alarm();
        }
        m_now = end;
    }
    // The clock is set to `to` (an NTP step, the user, a resume from sleep).
    void set(const QDateTime &to) {
        m_now = to;
        if (!hasAlarm())
            return;
        m_alarm = QDateTime();
        Q_EMIT jumped();
    }

    int alarmsSet = 0;
    int rings = 0;

private:
    QDateTime m_now;
    QDateTime m_alarm;
};

} // namespace hourlune
