#include "features/theme/domain/hourlune_theme.h"

namespace hourlune {

namespace {

AppThemeData variant(Brightness brightness, QRgb primary, QRgb foreground, QRgb background,
                     QRgb danger) {
    return {QColor::fromRgba(primary),
            QColor::fromRgba(foreground),
            QColor::fromRgba(background),
            QColor::fromRgba(danger),
            brightness,
            8,
            std::chrono::milliseconds(100)};
}

constexpr auto dark = Brightness::dark;
constexpr auto light = Brightness::light;

} // namespace

const QList<HourluneTheme> &kCoreThemes() {
    static const QList<HourluneTheme> themes{
        {QStringLiteral("default"), QStringLiteral("Default"),
         variant(dark, 0xFFF4EBDF, 0xFFF4EBDF, 0xFF100F13, 0xFFFF6868),
         variant(light, 0xFF100F13, 0xFF100F13, 0xFFF4EBDF, 0xFFFF6868)},
        {QStringLiteral("nules"), QStringLiteral("Nules"),
         variant(dark, 0xFF9DE7B3, 0xFFFFFFFF, 0xFF1B1B1B, 0xFFFF6868),
         variant(light, 0xFF00A137, 0xFF161616, 0xFFFDFDFC, 0xFFE25D56)},
        {QStringLiteral("catppuccin"), QStringLiteral("Catppuccin"),
         variant(dark, 0xFFD7C6E5, 0xFFF3E3C8, 0xFF303446, 0xFFE78284),
         variant(light, 0xFF8839EF, 0xFF5D5F77, 0xFFEFF1F5, 0xFFE64554)},
        {QStringLiteral("nord"), QStringLiteral("Nord"),
         variant(dark, 0xFF88C0D0, 0xFFBABDC3, 0xFF2E3440, 0xFFBF616A),
         variant(light, 0xFF5E81AC, 0xFF3B4252, 0xFFEFF1F5, 0xFFFA826C)},
        {QStringLiteral("disco"), QStringLiteral("Disco"),
         variant(dark, 0xFFEB76CC, 0xFF3DFFD2, 0xFF252335, 0xFFB24172),
         variant(light, 0xFF86316F, 0xFF035C47, 0xFFD1CCF4, 0xFFB24172)},
        // Looks the same whatever the system appearance.
        {QStringLiteral("matrix"), QStringLiteral("Matrix"),
         variant(dark, 0xFF5BC746, 0xFF40E740, 0xFF010600, 0xFF337027),
         variant(dark, 0xFF5BC746, 0xFF40E740, 0xFF010600, 0xFF337027)},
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
