/*
 * Does the colour arithmetic for the theme variants and derives the Material style's colours from
 * one variant.
 */
#include "features/theme/domain/app_theme_data.h"

namespace hourlune {

QColor invert(const QColor &color) {
    // Converted first, because the colour may be held in another form such as HSV; alpha comes
    // along untouched.
    QColor out = color.toRgb();
    const QColor rgb = out;
    out.setRed(255 - rgb.red());
    out.setGreen(255 - rgb.green());
    out.setBlue(255 - rgb.blue());
    return out;
}

QColor lerpColor(const QColor &a, const QColor &b, double t) {
    const QColor from = a.toRgb();
    const QColor to = b.toRgb();
    // The cast drops the fraction: from 10 to 21 at t = 0.5 is 15.5, which gives 15. At t = 0 and
    // t = 1 the ends come out exactly.
    const auto channel = [t](int x, int y) { return int(x + (y - x) * t); };
    return QColor(channel(from.red(), to.red()), channel(from.green(), to.green()),
                  channel(from.blue(), to.blue()), channel(from.alpha(), to.alpha()));
}

MaterialTheme toMaterial(const AppThemeData &data) {
    const bool dark = data.brightness == Brightness::dark;
    // The stock Material 3 colour on surface of each brightness.
    QColor divider = dark ? QColor(0xE6, 0xE1, 0xE5) : QColor(0x1C, 0x1B, 0x1F);
    divider.setAlphaF(0.1f);
    // The outline lies halfway to the background: red 244 over red 16 gives 130.
    return {
        .dark = dark,
        .primary = data.primary,
        .accent = data.primary,
        .onPrimary = invert(data.primary),
        .secondary = data.primary,
        .background = data.background,
        .foreground = data.foreground,
        .outline = lerpColor(data.primary, data.background, 0.5),
        .divider = divider,
        .fontFamily = QString::fromLatin1(kFontFamily),
    };
}

} // namespace hourlune
