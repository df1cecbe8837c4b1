#pragma once

#include <QString>

namespace hourlune {

// Registers the bundled rounded face under the family "SFProRounded" and makes it the
// application's font (see registerAppFonts, beside the text styles). Returns the family that
// stands behind "SFProRounded" (empty when none could be loaded and the platform's default
// font is used instead).
QString installAppFonts();

} // namespace hourlune
