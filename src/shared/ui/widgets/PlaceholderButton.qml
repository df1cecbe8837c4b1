import QtQuick
import Hourlune

// The dashed call-to-action button: a dashed squircle outline around a filled squircle.
// Keyboard: in the Tab chain; Space, Enter and Return tap it. Screen readers see a button named
// by `text`.
Item {
    id: root

    property QtObject theme: AppTheme
    property alias text: label.text
    property bool pressed: false
    property bool hovered: false
    readonly property color tint: Qt.rgba(theme.primary.r, theme.primary.g, theme.primary.b, 0.1)

    signal tap

    implicitWidth: label.implicitWidth + 48
    implicitHeight: 44
    scale: (pressed ? 0.98 : 1) * (hovered ? 0.99 : 1)
    activeFocusOnTab: visible
    Keys.forwardTo: [tappable]
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: root._activate()

    function _activate() {
        root.tap();
        Haptics.lightImpact();
    }

    Behavior on scale {
        NumberAnimation { duration: root.theme.duration }
    }

    SquircleShape {
        anchors.fill: parent
        radius: 12
        borderColor: root.tint
        borderWidth: 1
        borderAlign: -1
        dashPattern: [4, 3]
    }
    FilledDecoration {
        anchors.fill: parent
        anchors.margins: 2
        theme: root.theme
        radius: 9
        color: root.tint

        RegularText {
            id: label
            anchors.centerIn: parent
            theme: root.theme
            font: Typography.font(14.4, Font.Bold)
            color: root.theme.secondary
        }
    }

    Tappable {
        id: tappable
        anchors.fill: parent
        focusTarget: root
        focusRadius: 12
        onHover: hovered => root.hovered = hovered
        onPressedChange: pressed => root.pressed = pressed
        onTap: root._activate()
    }
}
