#pragma once

namespace hourlune {

// Qt's Wayland input-method support dereferences the seat it expects every compositor to have:
// on one without a keyboard (Weston headless, a kiosk) the first text item crashes the program.
// Called before the application object exists: where the session is Wayland and its
// compositor offers no seat with a keyboard, input methods are turned off (QT_IM_MODULE=none;
// with no keyboard there is nothing to compose). A QT_IM_MODULE the user set is kept.
void guardInputMethodWithoutKeyboard();

// The test behind it: whether the Wayland display named by the environment has a seat with a
// keyboard. Nothing when there is no Wayland display to ask.
enum class WaylandKeyboard { None, Present, NoDisplay };
WaylandKeyboard waylandKeyboard();

} // namespace hourlune
