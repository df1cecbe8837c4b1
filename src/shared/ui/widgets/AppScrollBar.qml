import QtQuick
import QtQuick.Templates as T
import Hourlune

// A thin scroll bar in the theme for the app's lists and pages: shown only while the view moves
// or the bar is hovered or dragged, and never when everything fits. Give the view's content a
// gutter of the bar's width (10) on the right so that the bar covers no control.
T.ScrollBar {
    id: control

    property QtObject theme: AppTheme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 3
    minimumSize: 0.1
    visible: size < 1 && policy !== T.ScrollBar.AlwaysOff
    Accessible.ignored: true

    contentItem: Rectangle {
        implicitWidth: 4
        implicitHeight: 4
        radius: 2
        color: Qt.rgba(control.theme.foreground.r, control.theme.foreground.g,
                       control.theme.foreground.b, control.pressed ? 0.5 : 0.3)
        opacity: control.policy === T.ScrollBar.AlwaysOn || control.active ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 300 }
        }
    }
}
