import QtQuick
import Hourlune

// Text in the `smallText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    font: Typography.smallText
    color: theme.foreground
    lineHeightMode: Text.ProportionalHeight
    lineHeight: Typography.smallTextLineHeight
}
