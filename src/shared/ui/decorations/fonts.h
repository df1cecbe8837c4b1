#pragma once

#include <QString>

namespace hourlune {

// The family every text style asks for; the bundled rounded face stands behind it.
inline constexpr const char *kAppFontFamily = "SFProRounded";

// Registers the bundled rounded face (resources under :/fonts) behind kAppFontFamily and
// makes it the application's font. Safe to call often: only the first call does the work.
// Returns the bundled family ("Comfortaa"), or an empty text when none could be loaded and
// the platform's default font is used instead. Needs a QGuiApplication.
QString registerAppFonts();

} // namespace hourlune
