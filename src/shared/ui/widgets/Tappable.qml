import QtQuick

// A press-and-hover area around its content; draws nothing and plays no haptics. A completed tap
// shows the pressed state again for 50 ms so that even a very short click is seen.
MouseArea {
    id: root

    signal tap
    signal tapDown
    signal hover(bool hovered)
    signal pressedChange(bool pressed)

    // The pressed look to show, including the 50 ms echo after a tap.
    property bool isPressed: false
    property bool isHovered: false

    function setPressed(value) {
        if (isPressed === value)
            return;
        isPressed = value;
        pressedChange(value);
    }

    hoverEnabled: enabled
    cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor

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
        tap();
        setPressed(true);
        echo.restart();
    }
    onEnabledChanged: {
        if (enabled)
            return;
        echo.stop();
        setPressed(false);
        if (isHovered) {
            isHovered = false;
            hover(false);
        }
    }

    Timer {
        id: echo
        interval: 50
        onTriggered: root.setPressed(false)
    }
}
