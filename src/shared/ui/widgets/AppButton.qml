import QtQuick
import Hourlune

// The standard button. kind: "primary", "secondary", "icon" (a square) or "rounded" (a pill);
// size: "small" (32 high) or "medium" (38 high). `text` gives a label; other content goes inside.
// Keyboard: in the Tab chain unless disabled; Space, Enter and Return tap it. Screen readers see
// a button named by `text` (callers with other content set Accessible.name).
Item {
    id: root

    property QtObject theme: AppTheme
    property string kind: "primary"
    property string size: "medium"
    // A fill colour replacing the kind's own.
    property var color: undefined
    property bool disabled: false
    property alias text: label.text
    property alias textColor: label.color
    default property alias content: contentRow.data

    property bool pressed: false
    property bool hovered: false

    signal tap
    // Whether the last tap came from a pointer (not a key or a screen reader's press).
    property bool tappedByPointer: false

    readonly property real buttonHeight: size === "small" ? 32 : 38
    readonly property real horizontalPadding: kind === "icon" ? 8 : (size === "small" ? 8 : 16)
    readonly property color fillColor: {
        if (color !== undefined)
            return color;
        const p = theme.primary;
        return kind === "primary" || kind === "rounded" ? p : Qt.rgba(p.r, p.g, p.b, 0.1);
    }

    implicitHeight: buttonHeight
    implicitWidth: kind === "icon" ? buttonHeight : contentRow.implicitWidth + 2 * horizontalPadding
    opacity: disabled ? 0.5 : (hovered ? 0.8 : 1)
    activeFocusOnTab: !disabled && visible
    Keys.forwardTo: [tappable]
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.focusable: true
    Accessible.onPressAction: {
        if (root.disabled)
            return;
        root.tappedByPointer = false;
        root._activate();
    }

    function _activate() {
        Haptics.softPulse();
        root.tap();
    }
    scale: pressed && !disabled ? 0.95 : 1

    Behavior on opacity {
        NumberAnimation { duration: root.theme.duration }
    }
    Behavior on scale {
        NumberAnimation { duration: root.theme.duration }
    }

    onDisabledChanged: {
        if (disabled) {
            pressed = false;
            hovered = false;
        }
    }

    FilledDecoration {
        anchors.fill: parent
        theme: root.theme
        color: root.fillColor
        isRounded: root.kind === "rounded"
    }

    Row {
        id: contentRow
        anchors.centerIn: parent
        spacing: 6

        RegularText {
            id: label
            theme: root.theme
            visible: text !== ""
            Accessible.ignored: true // the button speaks for its label
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    Tappable {
        id: tappable
        anchors.fill: parent
        enabled: !root.disabled
        focusTarget: root
        focusRadius: root.kind === "rounded" ? root.height / 2 : root.theme.radius
        onHover: hovered => root.hovered = hovered
        onPressedChange: pressed => root.pressed = pressed
        onTap: {
            root.tappedByPointer = tappedByPointer;
            root._activate();
        }
    }
}
