import QtQuick
import Hourlune

// Text in the `titleText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    // Texts here come from people and storage: never rich text, never a resource fetch.
    textFormat: Text.PlainText
    font: Typography.titleText
    color: theme.foreground
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
