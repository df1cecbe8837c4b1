import QtQuick
import Hourlune

// A filled squircle rectangle with a border; without a border colour of its own the fill colour
// is drawn once more as a 1-pixel line along the inner edge.
SquircleShape {
    property QtObject theme: AppTheme

    radius: theme.radius
    borderColor: color
    borderWidth: 1
    borderAlign: -1
}
