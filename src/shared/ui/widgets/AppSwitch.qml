import QtQuick
import Hourlune

// An on/off switch in the desktop's adaptive look: a pill track, the theme's primary when on.
Item {
    id: root

    property QtObject theme: AppTheme
    property bool checked: false

    signal toggled(bool value)

    implicitWidth: 38
    implicitHeight: 22

    FilledDecoration {
        anchors.fill: parent
        theme: root.theme
        isRounded: true
        color: root.checked ? root.theme.primary
                            : Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                                      root.theme.foreground.b, 0.2)
        Behavior on color {
            ColorAnimation { duration: root.theme.duration }
        }
    }
    Rectangle {
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.checked ? root.width - width - 2 : 2
        color: "white"
        border.color: Qt.rgba(0, 0, 0, 0.08)
        Behavior on x {
            NumberAnimation { duration: root.theme.duration; easing.type: Easing.OutCubic }
        }
    }
    Tappable {
        anchors.fill: parent
        onTap: root.toggled(!root.checked)
    }
}
