/*
 * Passes haptic requests to one backend shared by the whole process, made on first use.
 * setBackend() swaps it for everyone, while the enabled flag belongs to the single Haptics object
 * and is checked before the backend is reached.
 */
#include "haptics/haptics.h"

namespace hourlune {

namespace {
std::shared_ptr<HapticsBackend> &currentBackend() {
    static std::shared_ptr<HapticsBackend> backend = makePlatformHapticsBackend();
    return backend;
}
} // namespace

Haptics::Haptics(QObject *parent)
    : QObject(parent) {}

void Haptics::setBackend(std::shared_ptr<HapticsBackend> backend) {
    currentBackend() = backend ? std::move(backend) : makePlatformHapticsBackend();
}

std::shared_ptr<HapticsBackend> Haptics::backend() {
    return currentBackend();
}

void Haptics::setEnabled(bool enabled) {
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    Q_EMIT enabledChanged();
}

void Haptics::play(HapticKind kind) {
    if (!m_enabled)
        return;
    // The local copy of the pointer keeps the backend alive until play() returns.
    if (const auto backend = currentBackend())
        backend->play(kind);
}

} // namespace hourlune
