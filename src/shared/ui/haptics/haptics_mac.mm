#include "haptics/haptics_backend.h"

#import <AppKit/AppKit.h>

namespace hourlune {

namespace {
// The Force Touch trackpad's feedback. The phone-style kinds (selection click, impacts, soft
// pulse) have no Mac hardware behind them and do nothing.
class MacHapticsBackend final : public HapticsBackend {
public:
    void play(HapticKind kind) override {
        NSHapticFeedbackPattern pattern;
        switch (kind) {
        case HapticKind::trackpadAlignment:
            pattern = NSHapticFeedbackPatternAlignment;
            break;
        case HapticKind::trackpadLevelChange:
            pattern = NSHapticFeedbackPatternLevelChange;
            break;
        case HapticKind::trackpadGeneric:
            pattern = NSHapticFeedbackPatternGeneric;
            break;
        default:
            return;
        }
        [[NSHapticFeedbackManager defaultPerformer]
            performFeedbackPattern:pattern
                   performanceTime:NSHapticFeedbackPerformanceTimeNow];
    }
};
} // namespace

std::shared_ptr<HapticsBackend> makePlatformHapticsBackend() {
    return std::make_shared<MacHapticsBackend>();
}

} // namespace hourlune
