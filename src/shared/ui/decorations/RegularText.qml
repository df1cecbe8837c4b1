import QtQuick
import Hourlune

// Text in the `regularText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    font: Typography.regularText
    color: theme.foreground
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
