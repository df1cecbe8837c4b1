#pragma once

#include "features/main/bloc/app/app_bloc_state.h"
#include "shared/bloc/bloc.h"

#include <QDateTime>
#include <QTimer>
#include <functional>

namespace hourlune {

using Clock = std::function<QDateTime()>;

// The app's clock: ticks every 30 seconds and carries the dial's shift.
class AppBloc : public Bloc<AppBlocState> {
    Q_OBJECT
    Q_PROPERTY(QDateTime now READ now NOTIFY stateChanged)
    Q_PROPERTY(QDateTime currentTime READ currentTime NOTIFY stateChanged)
    Q_PROPERTY(double offsetSeconds READ offsetSeconds NOTIFY stateChanged)

public:
    static constexpr std::chrono::seconds kTickPeriod{30};

    explicit AppBloc(Clock clock = &QDateTime::currentDateTime,
                     std::chrono::milliseconds period = kTickPeriod, QObject *parent = nullptr);

    QDateTime now() const { return state().now; }
    QDateTime currentTime() const { return state().currentTime(); }
    double offsetSeconds() const;

    // From QML: the dial's shift in seconds (0 returns to the present).
    Q_INVOKABLE void setOffset(double seconds);

    // Nothing shows the clock while the popover is hidden: the ticks stop then, so a hidden app
    // never wakes for them. Resuming reads the clock at once and starts a new period.
    void setTicking(bool ticking);
    bool isTicking() const { return m_timer.isActive(); }

    void close() override;

private:
    void _onTick(AppBlocEventTick event, Emitter emit);
    void _onSetOffset(AppBlocEventSetOffset event, Emitter emit);

    Clock m_clock;
    QTimer m_timer;
};

} // namespace hourlune
