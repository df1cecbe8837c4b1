import QtQuick
import Hourlune

// Text in the `smallText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    font: Typography.smallText
    color: theme.foreground
    // In pixels: a proportional height would multiply the face's own leading as well.
    lineHeightMode: Text.FixedHeight
    lineHeight: Typography.smallTextLinePixels
}
