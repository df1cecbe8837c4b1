import QtQuick
import Hourlune

// A clock in the app's time format (ClockFormat: "17:44", "5:44 PM" or the system's), one
// rolling element per digit; the separator never moves and a day-period marker ("PM") sits
// beside the digits at a smaller size. `time` is shown by its local hour and minute fields, or,
// with `utcOffset` (seconds), as the wall-clock time of that offset from UTC; a preformatted
// time can be given as `text`. direction: "forward" or "reverse".
Row {
    id: root

    property QtObject theme: AppTheme
    property date time
    property string text
    property var utcOffset: undefined
    // "24h", "12h" or "system"; the app's choice unless a caller fixes one.
    property string format: ClockFormat.mode
    property font font: Typography.timeText
    property color color: theme.foreground
    property string direction: "reverse"
    readonly property string shown: {
        if (text !== "")
            return text;
        if (isNaN(time.getTime()))
            return "";
        const mode = format !== "" ? format : ClockFormat.mode; // also follows the locale
        if (utcOffset === undefined)
            return ClockFormat.wallText(time.getHours(), time.getMinutes(), mode);
        const wall = new Date(time.getTime() + utcOffset * 1000);
        return ClockFormat.wallText(wall.getUTCHours(), wall.getUTCMinutes(), mode);
    }
    // The four digit elements, hours first; the first hour digit is hidden for "5:44 PM".
    readonly property var digits: [hour0, hour1, minute0, minute1]
    readonly property alias separatorText: separator.text
    readonly property string marker: (prefix.text + " " + suffix.text).trim()

    // Every new moment or direction rebuilds the digits; only changed values roll.
    function rebuild() {
        if (shown === "")
            return; // no moment yet
        const parts = /^(\D*?)(\d{1,2})(\D+)(\d{2})(\D*)$/.exec(shown);
        if (!parts)
            throw new Error("Pattern matching error");
        prefix.text = parts[1].trim();
        separator.text = parts[3];
        suffix.text = parts[5].trim();
        const hours = parts[2];
        hour0.visible = hours.length === 2;
        if (hours.length === 2)
            hour0.rebuild(parseInt(hours[0], 10));
        else if (hour0.value !== -1)
            hour0.clear();
        hour1.rebuild(parseInt(hours[hours.length - 1], 10));
        minute0.rebuild(parseInt(parts[4][0], 10));
        minute1.rebuild(parseInt(parts[4][1], 10));
    }

    onShownChanged: rebuild()
    onDirectionChanged: rebuild()
    Component.onCompleted: rebuild()

    FontMetrics {
        id: digitMetrics
        font: root.font
    }
    FontMetrics {
        id: markerMetrics
        font: prefix.font
    }

    // "오후 5:44": a marker before the digits.
    Text {
        id: prefix
        visible: text !== ""
        textFormat: Text.PlainText
        font: Qt.font({ family: root.font.family, pointSize: root.font.pointSize * 0.45,
                        weight: root.font.weight })
        color: root.color
        rightPadding: Math.round(digitMetrics.averageCharacterWidth * 0.3)
        // On the digits' baseline.
        y: Math.round(digitMetrics.ascent - markerMetrics.ascent)
    }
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
        id: separator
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
    // "5:44 PM": the marker after the digits.
    Text {
        id: suffix
        visible: text !== ""
        textFormat: Text.PlainText
        font: prefix.font
        color: root.color
        leftPadding: Math.round(digitMetrics.averageCharacterWidth * 0.3)
        y: prefix.y
    }
}
