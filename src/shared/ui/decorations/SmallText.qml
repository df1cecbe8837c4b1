import QtQuick
import Hourlune

// Text in the `smallText` style, in the theme's foreground colour.
Text {
    property QtObject theme: AppTheme

    // Texts here come from people and storage: never rich text, never a resource fetch.
    textFormat: Text.PlainText
    font: Typography.smallText
    color: theme.foreground
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    // In pixels: a proportional height would multiply the face's own leading as well.
    lineHeightMode: Text.FixedHeight
    lineHeight: Typography.smallTextLinePixels
}
