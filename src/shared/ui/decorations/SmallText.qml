import QtQuick
import Hourlune

// Text in the `smallText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    font: Typography.smallText
    color: theme.foreground
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    lineHeightMode: Text.ProportionalHeight
    lineHeight: Typography.smallTextLineHeight
}
