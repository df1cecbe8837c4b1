import QtQuick
import Hourlune

// An on/off switch in the desktop's adaptive look: a pill track, the theme's primary when on.
// Keyboard: in the Tab chain; Space, Enter and Return ask for the opposite value. Inside a row
// that is focusable as a whole, `focusable: false` leaves it to the row.
Item {
    id: root

    property QtObject theme: AppTheme
    property bool checked: false
    property bool focusable: true
    property string name

    activeFocusOnTab: focusable && enabled && visible
    Keys.forwardTo: [tappable]
    Accessible.role: Accessible.CheckBox
    Accessible.name: name
    Accessible.checkable: true
    Accessible.checked: checked
    Accessible.focusable: true
    Accessible.ignored: !focusable
    Accessible.onPressAction: root.toggled(!root.checked)
    Accessible.onToggleAction: root.toggled(!root.checked)

    signal toggled(bool value)

    implicitWidth: 38
    implicitHeight: 22

    // WCAG relative luminance and contrast ratio of two opaque colours.
    function luminance(c) {
        function channel(v) {
            return v <= 0.03928 ? v / 12.92 : Math.pow((v + 0.055) / 1.055, 2.4)
        }
        return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b)
    }
    function contrast(a, b) {
        const la = luminance(a)
        const lb = luminance(b)
        return (Math.max(la, lb) + 0.05) / (Math.min(la, lb) + 0.05)
    }
    // On a light track a white thumb would all but vanish: the thumb takes white or the
    // theme's background, whichever stands out more from the track.
    function thumbOn(track) {
        return contrast(Qt.color("white"), track) >= contrast(theme.background, track)
               ? "white" : theme.background
    }
    readonly property color onThumb: thumbOn(theme.primary)
    readonly property color offThumb: thumbOn(theme.secondary)

    FilledDecoration {
        objectName: "track"
        anchors.fill: parent
        theme: root.theme
        isRounded: true
        // The off track in the secondary colour: 3:1 against its row, as a faint tint was not.
        color: root.checked ? root.theme.primary : root.theme.secondary
        Behavior on color {
            ColorAnimation { duration: root.theme.duration }
        }
    }
    Rectangle {
        objectName: "thumb"
        width: root.height - 4
        height: width
        radius: width / 2
        y: 2
        x: root.checked ? root.width - width - 2 : 2
        color: root.checked ? root.onThumb : root.offThumb
        border.color: Qt.rgba(0, 0, 0, 0.08)
        Behavior on color {
            ColorAnimation { duration: root.theme.duration }
        }
        Behavior on x {
            NumberAnimation { duration: root.theme.duration; easing.type: Easing.OutCubic }
        }
    }
    Tappable {
        id: tappable
        anchors.fill: parent
        focusable: root.focusable
        focusTarget: root
        focusRadius: root.height / 2
        onTap: root.toggled(!root.checked)
    }
}
