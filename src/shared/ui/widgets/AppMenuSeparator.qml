import QtQuick
import QtQuick.Templates as T
import Hourlune

// A thin line between groups of an AppMenu.
T.MenuSeparator {
    id: control

    property QtObject theme: AppTheme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 4
    leftPadding: 8
    rightPadding: 8

    contentItem: Rectangle {
        implicitWidth: 120
        implicitHeight: 1
        color: Qt.rgba(control.theme.foreground.r, control.theme.foreground.g,
                       control.theme.foreground.b, 0.15)
    }
}
