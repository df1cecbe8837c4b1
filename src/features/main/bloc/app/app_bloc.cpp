/*
 * Runs the clock: a timer produces tick events, the dial offset events, and each handler emits a
 * state with that one field replaced.
 */
#include "features/main/bloc/app/app_bloc.h"

#include <cmath>

namespace hourlune {

// The first state calls clock before m_clock takes it over, because the base class is built before
// the members.
AppBloc::AppBloc(Clock clock, std::chrono::milliseconds period, QObject *parent)
    : Bloc(AppBlocState{clock(), {}}, parent)
    , m_clock(std::move(clock)) {
    on<AppBlocEventTick>(&AppBloc::_onTick);
    on<AppBlocEventSetOffset>(&AppBloc::_onSetOffset);
    // Counted from construction, not aligned to minutes. Precise: a coarse timer may fire 5 %
    // late, and the shown time must never be staler than one period.
    m_timer.setParent(this);
    m_timer.setTimerType(Qt::PreciseTimer);
    m_timer.setInterval(period);
    connect(&m_timer, &QTimer::timeout, this, [this] { add(AppBlocEventTick{m_clock()}); });
    m_timer.start();
}

double AppBloc::offsetSeconds() const {
    return std::chrono::duration<double>(state().offset).count();
}

// Rounded to the nearest microsecond: 1.5 becomes 1500000.
void AppBloc::setOffset(double seconds) {
    add(AppBlocEventSetOffset{std::chrono::microseconds(std::llround(seconds * 1e6))});
}

void AppBloc::setTicking(bool ticking) {
    // A repeated true must not restart the running period.
    if (ticking == m_timer.isActive() || isClosed())
        return;
    if (!ticking) {
        m_timer.stop();
        return;
    }
    add(AppBlocEventTick{m_clock()});
    m_timer.start();
}

// The timer stops first, so it adds no tick to a closed bloc.
void AppBloc::close() {
    m_timer.stop();
    Bloc::close();
}

void AppBloc::_onTick(AppBlocEventTick event, Emitter emit) {
    emit(emit.state().copyWith(event.now));
}

void AppBloc::_onSetOffset(AppBlocEventSetOffset event, Emitter emit) {
    emit(emit.state().copyWith(std::nullopt, event.offset));
}

} // namespace hourlune
