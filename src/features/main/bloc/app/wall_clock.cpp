#include "features/main/bloc/app/wall_clock.h"

#include "features/main/bloc/app/system_zone_watch.h"

#include <QTimeZone>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <QSocketNotifier>
#include <cerrno>
#include <cstdint>
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace hourlune {

QDateTime WallClock::nextMinute(const QDateTime &now) {
    constexpr qint64 minute = 60 * 1000;
    const qint64 ms = now.toMSecsSinceEpoch();
    // Rounded toward minus infinity, also before 1970.
    const qint64 start = ms - ((ms % minute) + minute) % minute;
    return QDateTime::fromMSecsSinceEpoch(start + minute + kAfterMinute.count(), now.timeZone());
}

TimerWallClock::TimerWallClock(Reading read, std::chrono::milliseconds longestWait, QObject *parent)
    : WallClock(parent)
    , m_read(std::move(read))
    , m_longestWait(longestWait) {
    m_timer.setParent(this);
    m_timer.setSingleShot(true);
    // A coarse timer may ring up to 5 % late: a second and a half of a minute.
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &WallClock::alarm);
}

void TimerWallClock::setAlarm(const QDateTime &at) {
    const qint64 wait = std::clamp<qint64>(m_read().msecsTo(at), 0, m_longestWait.count());
    m_timer.start(std::chrono::milliseconds(wait));
}

#ifdef Q_OS_LINUX

namespace {

// An absolute alarm on CLOCK_REALTIME, cancelled when that clock is set: the kernel then wakes
// the reader with ECANCELED (a resume from sleep counts as a set).
class TimerfdWallClock : public WallClock {
public:
    explicit TimerfdWallClock(int fd)
        : m_fd(fd)
        , m_notifier(fd, QSocketNotifier::Read) {
        connect(&m_notifier, &QSocketNotifier::activated, this, &TimerfdWallClock::_onReadable);
        connect(&m_zone, &SystemZoneWatch::changed, this, &WallClock::zoneChanged);
    }
    ~TimerfdWallClock() override { ::close(m_fd); }

    QDateTime now() const override { return QDateTime::currentDateTime(); }

    void setAlarm(const QDateTime &at) override {
        const qint64 ms = at.toMSecsSinceEpoch();
        itimerspec spec{};
        spec.it_value.tv_sec = time_t(ms / 1000);
        spec.it_value.tv_nsec = long(ms % 1000) * 1000000L;
        if (spec.it_value.tv_sec <= 0) // zero would disarm it
            spec.it_value = {0, 1};
        m_armed = ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec,
                                    nullptr) == 0;
        // A kernel or sandbox that refuses the cancel still rings on the wall clock.
        if (!m_armed)
            m_armed = ::timerfd_settime(m_fd, TFD_TIMER_ABSTIME, &spec, nullptr) == 0;
    }

    void clearAlarm() override {
        const itimerspec off{};
        ::timerfd_settime(m_fd, 0, &off, nullptr);
        m_armed = false;
        // A ring or a set that came meanwhile is for the alarm cleared.
        std::uint64_t expirations = 0;
        while (::read(m_fd, &expirations, sizeof expirations) > 0) {
        }
    }

    bool hasAlarm() const override { return m_armed; }

private:
    void _onReadable() {
        std::uint64_t expirations = 0;
        const ssize_t got = ::read(m_fd, &expirations, sizeof expirations);
        if (got < 0 && errno == ECANCELED) {
            m_armed = false;
            Q_EMIT jumped();
        } else if (got == sizeof expirations) {
            m_armed = false;
            Q_EMIT alarm();
        }
    }

    int m_fd;
    QSocketNotifier m_notifier;
    SystemZoneWatch m_zone;
    bool m_armed = false;
};

} // namespace

std::unique_ptr<WallClock> WallClock::system() {
    const int fd = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd >= 0)
        return std::make_unique<TimerfdWallClock>(fd);
    auto fallback = std::make_unique<TimerWallClock>();
    auto *zone = new SystemZoneWatch(fallback.get());
    connect(zone, &SystemZoneWatch::changed, fallback.get(), &WallClock::zoneChanged);
    return fallback;
}

#else

std::unique_ptr<WallClock> WallClock::system() {
    return std::make_unique<TimerWallClock>();
}

#endif

} // namespace hourlune
