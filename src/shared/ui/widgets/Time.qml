import QtQuick
import Hourlune

// A clock "HH:mm" in 24-hour form, one rolling element per digit; the colon never moves.
// `time` is shown by its local hour and minute fields, or, with `utcOffset` (seconds), as the
// wall-clock time of that offset from UTC; a preformatted "HH:mm" can be given as `text`.
// direction: "forward" or "reverse".
Row {
    id: root

    property QtObject theme: AppTheme
    property date time
    property string text
    property var utcOffset: undefined
    property font font: Typography.timeText
    property color color: theme.foreground
    property string direction: "reverse"
    readonly property string shown: {
        if (text !== "")
            return text;
        if (utcOffset === undefined || isNaN(time.getTime()))
            return Qt.formatTime(time, "HH:mm");
        const wall = new Date(time.getTime() + utcOffset * 1000);
        const pad = n => (n < 10 ? "0" : "") + n;
        return pad(wall.getUTCHours()) + ":" + pad(wall.getUTCMinutes());
    }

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
        textFormat: Text.PlainText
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
