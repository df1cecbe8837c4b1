/*
 * Works out the shown time and builds changed copies and text forms of the state and its events.
 */
#include "features/main/bloc/app/app_bloc_state.h"

namespace hourlune {

QDateTime AppBlocState::currentTime() const {
    const auto wholeSeconds = std::chrono::duration_cast<std::chrono::seconds>(offset);
    // Less than a second either way counts as no shift, and the present is shown unsnapped.
    if (wholeSeconds.count() == 0)
        return now;
    // At 10:07:20 with a shift of one hour, 7 minutes come off: 53 minutes are added, giving
    // 11:00:20. The seconds stay.
    const int snapMinutes = now.toLocalTime().time().minute() % 15;
    const auto shift = std::chrono::duration_cast<std::chrono::milliseconds>(offset) -
                       std::chrono::minutes(snapMinutes);
    return now.addMSecs(shift.count());
}

// An empty optional keeps the field; an offset of 0 is a value and replaces it.
AppBlocState AppBlocState::copyWith(std::optional<QDateTime> newNow,
                                    std::optional<std::chrono::microseconds> newOffset) const {
    return AppBlocState{newNow.value_or(now), newOffset.value_or(offset)};
}

QString AppBlocState::toString() const {
    return QStringLiteral("AppBlocState(now: %1, offset: %2us)")
        .arg(now.toString(Qt::ISODateWithMs))
        .arg(offset.count());
}

QString AppBlocEventTick::toString() const {
    return QStringLiteral("AppBlocEventTick(now: %1)").arg(now.toString(Qt::ISODateWithMs));
}

QString AppBlocEventSetOffset::toString() const {
    return QStringLiteral("AppBlocEventSetOffset(offset: %1us)").arg(offset.count());
}

} // namespace hourlune
