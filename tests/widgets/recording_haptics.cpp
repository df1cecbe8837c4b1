/*
 * Appends the name of each requested haptic to a list and signals the change, so that QML bindings
 * on the list are evaluated again.
 */
#include "recording_haptics.h"

namespace test {

void RecordingHaptics::play(hourlune::HapticKind kind) {
    using hourlune::HapticKind;
    // Without a default branch, compilers can warn about a kind that has no name here.
    switch (kind) {
    case HapticKind::selectionClick:
        m_events << QStringLiteral("selectionClick");
        break;
    case HapticKind::lightImpact:
        m_events << QStringLiteral("lightImpact");
        break;
    case HapticKind::softPulse:
        m_events << QStringLiteral("softPulse");
        break;
    case HapticKind::trackpadAlignment:
        m_events << QStringLiteral("trackpadAlignment");
        break;
    case HapticKind::trackpadLevelChange:
        m_events << QStringLiteral("trackpadLevelChange");
        break;
    case HapticKind::trackpadGeneric:
        m_events << QStringLiteral("trackpadGeneric");
        break;
    }
    Q_EMIT eventsChanged();
}

void RecordingHaptics::clear() {
    m_events.clear();
    // Signals even if the list was already empty.
    Q_EMIT eventsChanged();
}

} // namespace test
