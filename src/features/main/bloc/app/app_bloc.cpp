/*
 * Turns the alarms of a wall clock into state changes: a tick reads the clock, adds an event with
 * that reading and sets the next alarm, so each tick keeps the chain going. A clock that was set
 * takes the same path, as does a changed zone while ticking. The dial's shift arrives as an event
 * of its own and leaves the time alone. Pausing and closing clear the flag that _tick checks
 * first.
 */
#include "features/main/bloc/app/app_bloc.h"

#include <cmath>

namespace hourlune {

namespace {

// Fills the empty pointer in place: the base class needs a reading before m_clock exists, and
// m_clock then takes over the same clock.
WallClock &orSystem(std::unique_ptr<WallClock> &clock) {
    if (!clock)
        clock = WallClock::system();
    return *clock;
}

} // namespace

AppBloc::AppBloc(std::unique_ptr<WallClock> clock, QObject *parent)
    : Bloc(AppBlocState{orSystem(clock).now(), {}}, parent)
    , m_clock(std::move(clock)) {
    on<AppBlocEventTick>(&AppBloc::_onTick);
    on<AppBlocEventSetOffset>(&AppBloc::_onSetOffset);
    connect(m_clock.get(), &WallClock::alarm, this, &AppBloc::_tick);
    connect(m_clock.get(), &WallClock::jumped, this, &AppBloc::_tick);
    connect(m_clock.get(), &WallClock::zoneChanged, this, [this] {
        if (m_ticking)
            _tick();
        else
            Q_EMIT refreshing();
    });
    m_ticking = true;
    m_clock->setAlarm(WallClock::nextMinute(state().now));
}

AppBloc::AppBloc(Clock clock, std::chrono::milliseconds period, QObject *parent)
    : AppBloc(std::make_unique<TimerWallClock>(std::move(clock), period), parent) {}

double AppBloc::offsetSeconds() const {
    return std::chrono::duration<double>(state().offset).count();
}

void AppBloc::setOffset(double seconds) {
    add(AppBlocEventSetOffset{std::chrono::microseconds(std::llround(seconds * 1e6))});
}

void AppBloc::setTicking(bool ticking) {
    if (ticking == m_ticking || isClosed())
        return;
    m_ticking = ticking;
    if (ticking)
        _tick();
    else
        m_clock->clearAlarm();
}

void AppBloc::_tick() {
    if (isClosed() || !m_ticking)
        return;
    Q_EMIT refreshing();
    const QDateTime now = m_clock->now();
    add(AppBlocEventTick{now});
    // Counted from the reading just added: 10:00:40 gives 10:01:00.005.
    m_clock->setAlarm(WallClock::nextMinute(now));
}

void AppBloc::close() {
    m_ticking = false;
    m_clock->clearAlarm();
    Bloc::close();
}

void AppBloc::_onTick(AppBlocEventTick event, Emitter emit) {
    emit(emit.state().copyWith(event.now));
}

void AppBloc::_onSetOffset(AppBlocEventSetOffset event, Emitter emit) {
    emit(emit.state().copyWith(std::nullopt, event.offset));
}

} // namespace hourlune
