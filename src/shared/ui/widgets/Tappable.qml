import QtQuick
import Hourlune

// A press-and-hover area around its content; plays no haptics. A completed tap shows the pressed
// state again for 50 ms so that even a very short click is seen.
//
// Keyboard: the area is in the Tab chain while enabled; Space, Enter and Return work like a
// click (press on key down, tap on key up) and a focus ring in the theme shows while it has the
// keyboard focus. A control whose root should hold the focus (the root carries the accessible
// role a screen reader announces) sets `focusTarget` to its root and gives the root
// `activeFocusOnTab: true` and `Keys.forwardTo: [tappable]`; `focusable: false` keeps the area
// out of the Tab chain (a part of a control that is focusable as a whole).
MouseArea {
    id: root

    signal tap
    signal tapDown
    signal hover(bool hovered)
    signal pressedChange(bool pressed)

    // The pressed look to show, including the 50 ms echo after a tap.
    property bool isPressed: false
    property bool isHovered: false
    property QtObject theme: AppTheme
    property bool focusable: true
    property Item focusTarget: root
    // The ring: its corner radius and how far outside the bounds it sits (negative: inside).
    property real focusRadius: theme.radius
    property real focusSpread: 2
    // On a primary-coloured surface (the tab bar) the ring takes the background colour.
    property color focusColor: theme.primary
    property color focusInnerColor: theme.background
    // The ring is made only while the target has the focus: long lists carry no idle rings.
    readonly property Item focusRing: ringLoader.item
    readonly property bool focusRingShown: focusRing !== null && focusRing.visible
    property bool _keyDown: false
    // Whether the last tap came from a pointer (false: a key).
    property bool tappedByPointer: false

    function setPressed(value) {
        if (isPressed === value)
            return;
        isPressed = value;
        pressedChange(value);
    }

    function _isActivationKey(key) {
        return key === Qt.Key_Space || key === Qt.Key_Return || key === Qt.Key_Enter
               || key === Qt.Key_Select;
    }

    hoverEnabled: enabled
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
    activeFocusOnTab: focusable && focusTarget === root && enabled && visible

    onEntered: {
        isHovered = true;
        hover(true);
    }
    onExited: {
        isHovered = false;
        hover(false);
    }
    onPressed: {
        setPressed(true);
        tapDown();
    }
    onReleased: setPressed(false)
    onCanceled: setPressed(false)
    onClicked: {
        tappedByPointer = true;
        tap();
        setPressed(true);
        echo.restart();
    }
    onEnabledChanged: {
        if (enabled)
            return;
        echo.stop();
        _keyDown = false;
        setPressed(false);
        if (isHovered) {
            isHovered = false;
            hover(false);
        }
    }

    Keys.onPressed: event => {
        if (!_isActivationKey(event.key) || event.modifiers & (Qt.ControlModifier | Qt.AltModifier))
            return;
        event.accepted = true;
        if (event.isAutoRepeat || !enabled)
            return;
        _keyDown = true;
        setPressed(true);
        tapDown();
    }
    Keys.onReleased: event => {
        if (!_isActivationKey(event.key))
            return;
        event.accepted = true;
        if (event.isAutoRepeat || !_keyDown)
            return;
        _keyDown = false;
        setPressed(false);
        if (!enabled)
            return;
        tappedByPointer = false;
        tap();
        setPressed(true);
        echo.restart();
    }

    // Focus taken away between key down and key up (a menu opened on the press): no tap.
    Connections {
        target: root.focusTarget
        function onActiveFocusChanged() {
            if (root.focusTarget.activeFocus || !root._keyDown)
                return;
            root._keyDown = false;
            root.setPressed(false);
        }
    }

    Timer {
        id: echo
        interval: 50
        onTriggered: root.setPressed(false)
    }

    Loader {
        id: ringLoader
        active: root.focusTarget !== null && root.focusTarget.activeFocus
        sourceComponent: FocusRing {
            target: root.focusTarget
            theme: root.theme
            color: "transparent"
            border.color: root.focusColor
            innerColor: root.focusInnerColor
            targetRadius: root.focusRadius
            spread: root.focusSpread
        }
    }
}
