#pragma once

#include "haptics/haptics_backend.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// Haptic feedback for the controls. Every request checks `enabled` at the moment it is made (the
// app root binds it to the haptic-feedback setting), so switching the setting takes effect at
// the next gesture without rebuilding anything.
class Haptics : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    // Whether the platform has haptics at all (not on Linux desktops).
    Q_PROPERTY(bool available READ available NOTIFY availableChanged)

public:
    explicit Haptics(QObject *parent = nullptr);
    ~Haptics() override;

    // Replaces the backend of every Haptics object (tests install a recorder); null restores the
    // platform's.
    static void setBackend(std::shared_ptr<HapticsBackend> backend);
    static std::shared_ptr<HapticsBackend> backend();

    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool available() const;

    Q_INVOKABLE void selectionClick() { play(HapticKind::selectionClick); }
    Q_INVOKABLE void lightImpact() { play(HapticKind::lightImpact); }
    Q_INVOKABLE void softPulse() { play(HapticKind::softPulse); }
    Q_INVOKABLE void trackpadAlignment() { play(HapticKind::trackpadAlignment); }
    Q_INVOKABLE void trackpadLevelChange() { play(HapticKind::trackpadLevelChange); }
    Q_INVOKABLE void trackpadGeneric() { play(HapticKind::trackpadGeneric); }

Q_SIGNALS:
    void enabledChanged();
    void availableChanged();

private:
    void play(HapticKind kind);

    bool m_enabled = true;
};

} // namespace hourlune
