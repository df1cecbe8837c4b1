#include "features/theme/domain/hourlune_theme.h"

namespace hourlune {

namespace {

AppThemeData variant(Brightness brightness, QRgb primary, QRgb foreground, QRgb background,
                     QRgb danger, QRgb secondary, double inactiveOpacity) {
    return {QColor::fromRgba(primary),
            QColor::fromRgba(foreground),
            QColor::fromRgba(background),
            QColor::fromRgba(danger),
            brightness,
            8,
            std::chrono::milliseconds(100),
            QColor::fromRgba(secondary),
            0.95,
            inactiveOpacity};
}

constexpr auto dark = Brightness::dark;
constexpr auto light = Brightness::light;

} // namespace

const QList<HourluneTheme> &kCoreThemes() {
    // Colours tuned for WCAG 2.1 AA (text 4.5:1, controls 3:1) on the background, on rows and
    // tints over it, and with a see-through window over a black or a white desktop; the
    // contrast test holds every pair to it. Columns: primary, foreground, background, danger,
    // secondary, unselected tab opacity.
    static const QList<HourluneTheme> themes{
        {QStringLiteral("default"), QStringLiteral("Default"),
         variant(dark, 0xFFF4EBDF, 0xFFF4EBDF, 0xFF100F13, 0xFFFF6868, 0xFF9B9794, 0.5),
         variant(light, 0xFF100F13, 0xFF100F13, 0xFFF4EBDF, 0xFFB10000, 0xFF595552, 0.5)},
        {QStringLiteral("nules"), QStringLiteral("Nules"),
         variant(dark, 0xFF9DE7B3, 0xFFFFFFFF, 0xFF1B1B1B, 0xFFFF8080, 0xFFA6A6A6, 0.5),
         variant(light, 0xFF006F26, 0xFF161616, 0xFFFDFDFC, 0xFFB82720, 0xFF606060, 0.56)},
        {QStringLiteral("catppuccin"), QStringLiteral("Catppuccin"),
         variant(dark, 0xFFD7C6E5, 0xFFF3E3C8, 0xFF303446, 0xFFF0B1B2, 0xFFC3C0BD, 0.6),
         variant(light, 0xFF761BED, 0xFF585A70, 0xFFEFF1F5, 0xFFB51827, 0xFF585A70, 0.62)},
        {QStringLiteral("nord"), QStringLiteral("Nord"),
         variant(dark, 0xFF8CC2D2, 0xFFBABDC3, 0xFF2E3440, 0xFFDEAEB2, 0xFFB8BBBF, 0.64),
         variant(light, 0xFF425E80, 0xFF3B4252, 0xFFEFF1F5, 0xFFB22106, 0xFF575C65, 0.56)},
        {QStringLiteral("disco"), QStringLiteral("Disco"),
         variant(dark, 0xFFEE8BD4, 0xFF3DFFD2, 0xFF252335, 0xFFDA99B5, 0xFF41BFAD, 0.6),
         variant(light, 0xFF792C64, 0xFF035441, 0xFFD1CCF4, 0xFF7C2D4F, 0xFF035441, 0.59)},
        // Green on black; its light variant keeps the greens on a pale green ground.
        {QStringLiteral("matrix"), QStringLiteral("Matrix"),
         variant(dark, 0xFF5BC746, 0xFF40E740, 0xFF010600, 0xFF479B36, 0xFF2B9E2B, 0.5),
         variant(light, 0xFF1F6614, 0xFF0B3B06, 0xFFE4F2E0, 0xFF7A2E12, 0xFF4A5F47, 0.56)},
    };
    return themes;
}

const HourluneTheme &kDefaultTheme() {
    return kCoreThemes().first();
}

const HourluneTheme *findCoreTheme(const QString &id) {
    for (const HourluneTheme &theme : kCoreThemes())
        if (theme.id == id)
            return &theme;
    return nullptr;
}

} // namespace hourlune
