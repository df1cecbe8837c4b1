#pragma once

#include <QColor>
#include <QString>
#include <chrono>

namespace hourlune {

enum class Brightness { light, dark };

// One variant of a theme: every colour on screen is one of these, often with an alpha.
struct AppThemeData {
    QColor primary;
    QColor foreground;
    QColor background;
    QColor danger;
    Brightness brightness = Brightness::light;
    double radius = 8;
    std::chrono::milliseconds duration{100};
    // Secondary text (captions, offsets, hints, the version line) and the off-state of
    // switches: readable at 4.5:1 on every surface of the variant, unlike a faint foreground.
    QColor secondary;
    // Opacity of the background laid under the content when the window is see-through: high
    // enough that the colours above keep their contrast over a black or a white desktop.
    double backgroundOpacity = 0.95;
    // Opacity of the unselected tabs' icons (background over primary): at least 3:1.
    double inactiveOpacity = 0.5;

    bool operator==(const AppThemeData &) const = default;
};

// Each of red, green and blue becomes 255 minus its 8-bit value; alpha stays.
QColor invert(const QColor &color);
// Channel by channel (alpha too), truncated to 8 bits.
QColor lerpColor(const QColor &a, const QColor &b, double t);

inline constexpr const char *kFontFamily = "SFProRounded";

// The toolkit's theme for a variant, laid onto the Material style of Qt Quick Controls:
// `dark` picks Material.Dark, accent and primary are `primary`, and so on.
struct MaterialTheme {
    bool dark = false;
    QColor primary;   // Material.primary
    QColor accent;    // Material.accent
    QColor onPrimary; // text and icons on primary fills
    QColor secondary;
    QColor background; // Material.background and the surface
    QColor foreground; // Material.foreground and the text colour
    QColor outline;
    QColor divider;
    QString fontFamily;
};

MaterialTheme toMaterial(const AppThemeData &data);

} // namespace hourlune
