/*
 * Decides, before Qt starts, whether input methods must be switched off because no seat offers a
 * keyboard. The environment is checked first, so a connection is opened only for a run that looks
 * like Wayland and has no QT_IM_MODULE yet. That short connection is separate from Qt's: the
 * registry callback binds the seats it hears of, and their own callback records a keyboard in a
 * Seats on the caller's stack.
 */
#include "host/input_guard.h"

#include <QByteArray>
#include <QtGlobal>
#include <algorithm>
#include <cstring>

#ifdef HOURLUNE_HAS_WAYLAND_CLIENT
#include <wayland-client.h>
#endif

namespace hourlune {

#ifdef HOURLUNE_HAS_WAYLAND_CLIENT
namespace {
struct Seats {
    int count = 0;
    bool keyboard = false;
};

void onCapabilities(void *data, wl_seat *, uint32_t capabilities) {
    if (capabilities & WL_SEAT_CAPABILITY_KEYBOARD)
        static_cast<Seats *>(data)->keyboard = true;
}
// Does nothing, but the slot must be filled: libwayland calls through it when a seat sends its
// name.
void onName(void *, wl_seat *, const char *) {}
const wl_seat_listener kSeatListener = {onCapabilities, onName};

void onGlobal(void *data, wl_registry *registry, uint32_t name, const char *interface,
              uint32_t version) {
    if (std::strcmp(interface, wl_seat_interface.name) != 0)
        return;
    auto *seats = static_cast<Seats *>(data);
    ++seats->count;
    // Binding above the offered version is a protocol error, so a compositor offering 3 gets 3,
    // and one offering 8 gets 5.
    auto *seat = static_cast<wl_seat *>(
        wl_registry_bind(registry, name, &wl_seat_interface, std::min<uint32_t>(version, 5)));
    wl_seat_add_listener(seat, &kSeatListener, seats);
}
void onGlobalRemove(void *, wl_registry *, uint32_t) {}
const wl_registry_listener kRegistryListener = {onGlobal, onGlobalRemove};
} // namespace
#endif

WaylandKeyboard waylandKeyboard() {
#ifdef HOURLUNE_HAS_WAYLAND_CLIENT
    if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        return WaylandKeyboard::NoDisplay;
    wl_display *display = wl_display_connect(nullptr);
    if (!display)
        return WaylandKeyboard::NoDisplay;
    Seats seats;
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &seats);
    // The globals, then the seats' capabilities.
    wl_display_roundtrip(display);
    // Capabilities are sent only in answer to the binds made during the first round trip; without
    // this second one, keyboard would still be false.
    wl_display_roundtrip(display);
    // Disconnecting frees what this connection made.
    wl_display_disconnect(display);
    return seats.keyboard ? WaylandKeyboard::Present : WaylandKeyboard::None;
#else
    return WaylandKeyboard::NoDisplay;
#endif
}

void guardInputMethodWithoutKeyboard() {
    if (qEnvironmentVariableIsSet("QT_IM_MODULE"))
        return;
    // Only a session that will run on Wayland: an X11 (or offscreen) run never asks the seat.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    // An explicit platform decides alone: "wayland-egl" matches by its prefix, while "xcb" rules
    // Wayland out whatever the session type says.
    const bool wayland = platform.startsWith("wayland") ||
                         (platform.isEmpty() && (qgetenv("XDG_SESSION_TYPE") == "wayland" ||
                                                 !qEnvironmentVariableIsSet("DISPLAY")));
    // NoDisplay leaves the variable unset, as Present does.
    if (wayland && waylandKeyboard() == WaylandKeyboard::None)
        qputenv("QT_IM_MODULE", "none");
}

} // namespace hourlune
