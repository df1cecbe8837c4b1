#pragma once

#include <chrono>

namespace hourlune {

// How a container takes up the events of one type.
struct EventTransformer {
    enum class Kind {
        Concurrent,  // every event runs at once, side by side with the others
        Restartable, // newest wins: a new event silences the handler still running
        Debounce,    // runs only after `delay` without a newer event; then newest wins
    };

    Kind kind = Kind::Concurrent;
    std::chrono::milliseconds delay{0};

    static EventTransformer concurrent() { return {}; }
    static EventTransformer restartable() { return {Kind::Restartable, {}}; }
    static EventTransformer debounce(std::chrono::milliseconds delay) {
        return {Kind::Debounce, delay};
    }
};

} // namespace hourlune
