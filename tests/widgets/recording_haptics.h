#pragma once

#include "haptics/haptics_backend.h"

#include <QObject>
#include <QStringList>

namespace test {

// Records the haptic requests that reached the platform, by name ("softPulse", ...).
class RecordingHaptics : public QObject, public hourlune::HapticsBackend {
    Q_OBJECT
    Q_PROPERTY(QStringList events READ events NOTIFY eventsChanged)

public:
    void play(hourlune::HapticKind kind) override;
    QStringList events() const { return m_events; }
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void eventsChanged();

private:
    QStringList m_events;
};

} // namespace test
