import QtQuick
import Hourlune

// Text in the `timeText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    font: Typography.timeText
    color: theme.foreground
}
