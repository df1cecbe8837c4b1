/*
 * Sends haptic requests from QML to one backend shared by the whole process, while the on/off
 * switch belongs to each object. Swapping the backend makes every live object announce its
 * availability again.
 */
#include "haptics/haptics.h"

#include <vector>

namespace hourlune {

namespace {
std::shared_ptr<HapticsBackend> &currentBackend() {
    static std::shared_ptr<HapticsBackend> backend = makePlatformHapticsBackend();
    return backend;
}

// Every engine has its own Haptics; a new backend is news to all of them.
std::vector<Haptics *> &instances() {
    static std::vector<Haptics *> all;
    return all;
}
} // namespace

Haptics::Haptics(QObject *parent)
    : QObject(parent) {
    instances().push_back(this);
}

Haptics::~Haptics() {
    // The list holds raw pointers: an object left in it after destruction would be dereferenced by
    // the next setBackend().
    std::erase(instances(), this);
}

void Haptics::setBackend(std::shared_ptr<HapticsBackend> backend) {
    currentBackend() = backend ? std::move(backend) : makePlatformHapticsBackend();
    for (Haptics *haptics : instances())
        Q_EMIT haptics->availableChanged();
}

bool Haptics::available() const {
    const auto backend = currentBackend();
    return backend && backend->available();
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
    // The local copy keeps the backend alive through play(), even if setBackend() replaces it
    // meanwhile.
    if (const auto backend = currentBackend())
        backend->play(kind);
}

} // namespace hourlune
