import QtQuick
import Hourlune

// One hit of the place search: its name over the rest of its address. `highlighted` marks the
// hit Enter would choose.
Item {
    id: root

    property QtObject theme: AppTheme
    property string title
    property string subtitle
    property bool isPressed: false
    property bool highlighted: false

    signal tap

    implicitWidth: 360
    implicitHeight: lines.implicitHeight + 16
    opacity: isPressed ? 0.6 : 1

    Behavior on opacity {
        NumberAnimation { duration: 100 }
    }

    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.selected: highlighted
    Accessible.ignored: !visible
    Accessible.onPressAction: root.tap()

    Rectangle {
        anchors.fill: parent
        visible: root.highlighted
        color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.12)
        Rectangle {
            width: 3
            height: parent.height
            color: root.theme.primary
        }
    }

    Column {
        id: lines
        x: 10
        y: 8
        width: root.width - 20
        RegularText {
            width: parent.width
            theme: root.theme
            text: root.title
            font.pixelSize: Typography.regularText.pixelSize * 1.2
            font.weight: Font.Bold
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        RegularText {
            width: parent.width
            visible: text !== ""
            theme: root.theme
            text: root.subtitle
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g, root.theme.foreground.b,
                       0.1)
    }

    Tappable {
        anchors.fill: parent
        // Hits are walked with Up/Down from the field, not with Tab.
        focusable: false
        onPressedChange: pressed => root.isPressed = pressed
        onTap: root.tap()
    }
}
