import QtQuick
import Hourlune

// A filled squircle rectangle (corners `radius`, the theme's by default) or, with `isRounded`, a
// squircle pill; no border.
SquircleShape {
    property QtObject theme: AppTheme

    radius: theme.radius
}
