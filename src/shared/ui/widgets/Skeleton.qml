import QtQuick
import Hourlune

// A grey placeholder block shown while data loads: full width, its own height, a shimmer that
// sweeps across every 1.2 s, and a 100 ms fade-in when first shown.
Item {
    id: root

    property QtObject theme: AppTheme
    // The colour of content on surfaces: near white on dark variants, near black on light ones.
    readonly property color baseColor: theme.dark ? "#ffffff" : "#000000"

    function tint(a) {
        return Qt.rgba(baseColor.r, baseColor.g, baseColor.b, a);
    }

    width: parent ? parent.width : implicitWidth
    implicitHeight: 16
    opacity: 0

    NumberAnimation on opacity {
        from: 0
        to: 1
        duration: 100
        running: true
    }

    CupertinoRRectClipper {
        anchors.fill: parent
        radius: root.theme.radius

        Rectangle {
            anchors.fill: parent
            color: root.tint(0.1)
        }
        Rectangle {
            id: band
            width: root.width * 3
            height: root.height
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: root.tint(0.05) }
                GradientStop { position: 1 / 3; color: root.tint(0.05) }
                GradientStop { position: 0.5; color: root.tint(0.01) }
                GradientStop { position: 2 / 3; color: root.tint(0.05) }
                GradientStop { position: 1.0; color: root.tint(0.05) }
            }

            NumberAnimation on x {
                from: -2 * root.width
                to: 0
                duration: 1200
                loops: Animation.Infinite
                running: root.visible
            }
        }
    }
}
