/*
 * Forwards the theme feature's font set-up to the shared registerAppFonts.
 */
#include "features/theme/app_fonts.h"

#include "shared/ui/decorations/fonts.h"

namespace hourlune {

QString installAppFonts() {
    return registerAppFonts();
}

} // namespace hourlune
