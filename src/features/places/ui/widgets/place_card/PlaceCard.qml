import QtQuick
import Hourlune

// One place: name and description on the left; the shown offset and the place's local time on
// the right.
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
    // Days between the place's date and the device's own at `time`: 1 when it is already
    // tomorrow there, -1 when it is still yesterday.
    readonly property int dayDelta: {
        const t = time.getTime();
        if (isNaN(t) || zone === "")
            return 0;
        const day = 24 * 3600 * 1000;
        return Math.floor((t + zoneOffset * 1000) / day)
                - Math.floor((t + Offsets.deviceOffsetSeconds(time) * 1000) / day);
    }
    readonly property string dayText: dayDelta === 1 ? qsTranslate("AppLocalizations", "tomorrow")
                                    : dayDelta === -1 ? qsTranslate("AppLocalizations", "yesterday")
                                    : dayDelta > 1 ? qsTranslate("AppLocalizations", "the day after tomorrow")
                                    : dayDelta < -1 ? qsTranslate("AppLocalizations", "the day before yesterday")
                                    : ""
    // What a screen reader says after the name: time, offset, day (when it differs), address.
    readonly property string spokenDetails: [clock.shown, offsetText, dayText, description]
                                            .filter(t => t !== "").join(", ")

    implicitHeight: Math.max(left.implicitHeight, right.implicitHeight) + 40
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

        SmallText {
            anchors.right: parent.right
            theme: root.theme
            text: root.offsetText
            color: root.theme.secondary
            Accessible.ignored: true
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

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.1)
    }
}
