#pragma once

#include "features/main/bloc/app/app_bloc_state.h"
#include "features/main/bloc/app/wall_clock.h"
#include "shared/bloc/bloc.h"

#include <QDateTime>
#include <functional>
#include <memory>

namespace hourlune {

using Clock = std::function<QDateTime()>;

// The app's clock and the dial's shift. It ticks just after every minute boundary of the wall
// clock, so every clock on screen turns with the real minute; when the wall clock is set or the
// system's zone changes it ticks at once. Where the wall clock cannot tell that it was set, no
// tick is further than 30 seconds from the one before.
class AppBloc : public Bloc<AppBlocState> {
    Q_OBJECT
    Q_PROPERTY(QDateTime now READ now NOTIFY stateChanged)
    Q_PROPERTY(QDateTime currentTime READ currentTime NOTIFY stateChanged)
    Q_PROPERTY(double offsetSeconds READ offsetSeconds NOTIFY stateChanged)

public:
    static constexpr std::chrono::seconds kTickPeriod = TimerWallClock::kLongestWait;

    // Without a clock the system's wall clock is used.
    explicit AppBloc(std::unique_ptr<WallClock> clock = {}, QObject *parent = nullptr);
    // A reading and a timer: ticks on the minute boundaries of that reading, at most `period`
    // apart.
    AppBloc(Clock clock, std::chrono::milliseconds period, QObject *parent = nullptr);

    QDateTime now() const { return state().now; }
    QDateTime currentTime() const { return state().currentTime(); }
    double offsetSeconds() const;
    WallClock &wallClock() const { return *m_clock; }

    // From QML: the dial's shift in seconds (0 returns to the present).
    Q_INVOKABLE void setOffset(double seconds);

    // Nothing shows the clock while the popover is hidden: no alarm is set then, so a hidden
    // app never wakes for it. Resuming reads the clock at once and sets the next alarm.
    void setTicking(bool ticking);
    bool isTicking() const { return m_ticking; }

    void close() override;

Q_SIGNALS:
    // Just before the wall clock is read for a tick, and when the system's zone may have
    // changed (also while not ticking): a zone check made here is seen by the tick.
    void refreshing();

private:
    void _onTick(AppBlocEventTick event, Emitter emit);
    void _onSetOffset(AppBlocEventSetOffset event, Emitter emit);

    // Reads the clock, adds the tick and sets the alarm for the next minute.
    void _tick();

    std::unique_ptr<WallClock> m_clock;
    bool m_ticking = false;
};

} // namespace hourlune
