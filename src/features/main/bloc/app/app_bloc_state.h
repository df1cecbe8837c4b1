#pragma once

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

namespace hourlune {

// The one moment every clock on screen shows.
struct AppBlocState {
    QDateTime now; // local time of the last tick
    std::chrono::microseconds offset{0};

    // `now` plus the dial's shift, snapped back to a quarter hour by the minute of `now`.
    QDateTime currentTime() const;

    AppBlocState copyWith(std::optional<QDateTime> now = std::nullopt,
                          std::optional<std::chrono::microseconds> offset = std::nullopt) const;
    QString toString() const;
};

struct AppBlocEventTick {
    QDateTime now;
    QString toString() const;
};

struct AppBlocEventSetOffset {
    std::chrono::microseconds offset{0};
    QString toString() const;
};

} // namespace hourlune
