import QtQuick
import Hourlune

// A clock "HH:mm" in 24-hour form, one rolling element per digit; the colon never moves.
// `time` is shown by its own hour and minute fields; a caller holding a moment in another zone
// passes the formatted "HH:mm" as `text` instead. direction: "forward" or "reverse".
Row {
    id: root

    property QtObject theme: AppTheme
    property date time
    property string text
    property font font: Typography.timeText
    property color color: theme.foreground
    property string direction: "reverse"
    readonly property string shown: text !== "" ? text : Qt.formatTime(time, "HH:mm")

    // Every new moment or direction rebuilds the digits; only changed values roll.
    function rebuild() {
        if (shown === "")
            return; // no moment yet
        const parts = shown.split(":");
        if (parts.length !== 2)
            throw new Error("Pattern matching error");
        const digits = [hour0, hour1, minute0, minute1];
        const chars = parts[0] + parts[1];
        for (let i = 0; i < digits.length; ++i)
            digits[i].rebuild(parseInt(chars[i], 10));
    }

    onShownChanged: rebuild()
    onDirectionChanged: rebuild()
    Component.onCompleted: rebuild()

    AnimatedNumber {
        id: hour0
        theme: root.theme
        font: root.font
        color: root.color
        direction: root.direction
    }
    AnimatedNumber {
        id: hour1
        theme: root.theme
        font: root.font
        color: root.color
        direction: root.direction
    }
    Text {
        text: ":"
        font: root.font
        color: root.color
    }
    AnimatedNumber {
        id: minute0
        theme: root.theme
        font: root.font
        color: root.color
        direction: root.direction
    }
    AnimatedNumber {
        id: minute1
        theme: root.theme
        font: root.font
        color: root.color
        direction: root.direction
    }
}
