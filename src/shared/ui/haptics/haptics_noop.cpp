#include "haptics/haptics_backend.h"

namespace hourlune {

namespace {
// Desktops other than macOS have no haptic hardware to speak to.
class NoopHapticsBackend final : public HapticsBackend {
public:
    void play(HapticKind) override {}
    bool available() const override { return false; }
};
} // namespace

std::shared_ptr<HapticsBackend> makePlatformHapticsBackend() {
    return std::make_shared<NoopHapticsBackend>();
}

} // namespace hourlune
