import QtQuick
import Hourlune

// Text in the `titleText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    font: Typography.titleText
    color: theme.foreground
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
