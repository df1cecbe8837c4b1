#pragma once

#include <memory>

namespace hourlune {

enum class HapticKind {
    selectionClick,
    lightImpact,
    softPulse,
    trackpadAlignment,
    trackpadLevelChange,
    trackpadGeneric,
};

// Where haptic requests go: the platform, nothing, or a recorder in tests.
class HapticsBackend {
public:
    virtual ~HapticsBackend() = default;
    virtual void play(HapticKind kind) = 0;
    // Whether there is hardware to play on: without it the app offers no haptics setting.
    virtual bool available() const { return true; }
};

// The backend of this platform: the trackpad's haptics on macOS, nothing elsewhere.
std::shared_ptr<HapticsBackend> makePlatformHapticsBackend();

} // namespace hourlune
