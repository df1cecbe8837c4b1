import QtQuick
import QtQuick.Controls
import Hourlune

// The popover's root (placeholder main screen until the tabs land).
Item {
    id: root
    implicitWidth: 360
    implicitHeight: 640

    Rectangle {
        anchors.fill: parent
        color: AppTheme.background
    }

    Row {
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 48
        Repeater {
            model: ["people", "globe", "cog"]
            Label {
                required property string modelData
                text: modelData
                color: AppTheme.foreground
            }
        }
    }
}
