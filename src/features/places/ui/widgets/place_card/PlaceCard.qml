import QtQuick
import Hourlune

// One place: name and description on the left; the day there when it is not the user's
// ("Tomorrow"), the shown offset and the place's local time on the right; below, a line when the
// place's clocks change within a week.
Item {
    id: root

    property QtObject theme: AppTheme
    // {id, name, title, description, timezone, ...} as the places state gives it.
    property var place: ({})
    property date time
    property bool relative: false
    property string direction: "reverse"

    readonly property string zone: place && place.timezone ? place.timezone : ""
    readonly property string name: place && place.name ? place.name : ""
    readonly property string description: place && place.description ? place.description : ""
    readonly property bool hasAddress: description !== ""
    readonly property real zoneOffset: Offsets.zoneOffsetSeconds(zone, time)
    readonly property string offsetText: Offsets.shownText(zone, time, relative)
    readonly property alias clock: clock
    readonly property alias dayText: dayWord.text
    // The next change of the place's clocks within a week ({} when none) and its wording.
    readonly property ClockChangeLine clockChangeLine: ClockChangeLine {
        zone: root.zone
        time: root.time
    }
    readonly property var clockChange: clockChangeLine.change
    readonly property string clockChangeText: clockChangeLine.text
    // The line "Copy time" copies: the place's weekday and time at the dial's moment.
    function timeLine() {
        return Offsets.timeLine(name, zone, time);
    }
    // The card's menu: a right click here, the Menu key or Shift+F10 where the focus is (the
    // wrapper hands them over through `openMenuFromKey`).
    readonly property alias menu: copyMenu
    function openMenuFromKey(event) {
        if (!copyMenu.isMenuKey(event))
            return false;
        event.accepted = true;
        copyMenu.openFromKeyboard();
        return true;
    }

    // What a screen reader says after the name: time, offset, day (when it differs), address.
    readonly property string spokenDetails: [clock.shown, dayText, offsetText, description,
                                             clockChangeText].filter(t => t !== "").join(", ")

    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight)
                    + (changeLine.visible ? changeLine.implicitHeight + 6 : 0) + 40
    implicitWidth: 360

    // The card's wrapper speaks for it (it takes the keyboard focus).
    Accessible.ignored: true

    Column {
        id: left
        x: 20
        y: 20
        width: root.width - 40 - right.width - 12
        spacing: 2

        RegularText {
            width: parent.width
            theme: root.theme
            text: root.name
            font.weight: Font.Bold
            elide: Text.ElideRight
            Accessible.ignored: true
        }
        SmallText {
            width: parent.width
            visible: root.hasAddress
            theme: root.theme
            text: root.description
            font.weight: Font.Normal
            color: root.theme.secondary
            elide: Text.ElideRight
            Accessible.ignored: true
        }
    }

    Column {
        id: right
        x: root.width - 20 - width
        y: 20
        spacing: 0

        Row {
            anchors.right: parent.right
            spacing: 6
            DayWord {
                id: dayWord
                theme: root.theme
                zone: root.zone
                time: root.time
                color: root.theme.foreground
            }
            SmallText {
                objectName: "placeOffset"
                theme: root.theme
                text: root.offsetText
                color: root.theme.secondary
                Accessible.ignored: true
            }
        }
        // Rolling digits stay inside the clock's own line: never over the offset above it.
        Item {
            anchors.right: parent.right
            width: clock.width
            height: clock.height
            clip: true
            Time {
                id: clock
                theme: root.theme
                time: root.time
                utcOffset: root.zoneOffset
                direction: root.direction
                font: Typography.timeText
            }
        }
    }

    SmallText {
        id: changeLine
        objectName: "clockChange"
        x: 20
        y: Math.max(left.implicitHeight, right.implicitHeight) + 26
        width: root.width - 40
        visible: text !== ""
        theme: root.theme
        text: root.clockChangeText
        color: root.theme.secondary
        // Russian "в следующее воскресенье" does not fit one line.
        wrapMode: Text.WordWrap
        elide: Text.ElideRight
        maximumLineCount: 2
        Accessible.ignored: true
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => copyMenu.openAt(eventPoint.position.x, eventPoint.position.y)
    }
    CopyTimeMenu {
        id: copyMenu
        target: root
        theme: root.theme
        lineFor: () => root.timeLine()
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.1)
    }
}
