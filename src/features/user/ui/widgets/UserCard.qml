import QtQuick
import Hourlune

// A friend: avatar, name, offset, status chip, place and local time. Not a drag source.
Item {
    id: root

    property QtObject theme: AppTheme
    property var user: ({})
    property bool relativeOffset: false
    property QtObject appBloc
    // Why the last action on this friend failed ("" when it did not).
    property string failureText
    readonly property bool hasPlace: user.timezone !== undefined
    readonly property var moment: appBloc ? appBloc.currentTime : new Date()
    readonly property real clockOffset: appBloc ? appBloc.offsetSeconds : 0
    property real rememberedOffset: 0
    property string direction: "reverse"

    // The line "Copy time" copies: the weekday and time at the friend's place at the dial's
    // moment ("Tue 10:00 in Berlin (UTC+1)").
    function timeLine() {
        return hasPlace ? Offsets.timeLine(user.placeName || "", user.timezone, moment) : "";
    }
    // The card's menu ("Copy time"), for a friend with a place: a right click here, or the
    // Menu key and Shift+F10 on the row that has the focus (it calls this).
    readonly property alias menu: copyMenu
    function openMenuFromKeyboard() {
        if (hasPlace)
            copyMenu.openFromKeyboard();
    }

    function alpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a);
    }

    onClockOffsetChanged: {
        direction = rememberedOffset < clockOffset ? "forward" : "reverse";
        rememberedOffset = clockOffset;
    }

    implicitHeight: Math.max(62, content.implicitHeight + 12)
    Accessible.role: Accessible.ListItem
    Accessible.name: user.name || ""
    // As the place cards: what a reader hears after the name.
    Accessible.description: [user.status || "", placeLine.shownText, dayWord.text, offsetText.text,
                             hasPlace ? clock.shown : "", failureText]
                            .filter(t => t !== "").join(", ")

    OutlineDecoration {
        anchors.fill: parent
        theme: root.theme
        radius: 16
        color: root.alpha(root.theme.primary, 0.1)
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        enabled: root.hasPlace
        onTapped: eventPoint => copyMenu.openAt(eventPoint.position.x, eventPoint.position.y)
    }
    CopyTimeMenu {
        id: copyMenu
        target: root
        theme: root.theme
        lineFor: () => root.timeLine()
    }

    Row {
        id: content
        x: 6
        y: 6
        width: root.width - 12
        spacing: 6

        Avatar {
            theme: root.theme
            size: 50
            source: root.user.avatar || ""
        }
        Column {
            width: content.width - 56
            Item {
                width: parent.width
                height: nameText.height + 4
                RegularText {
                    id: nameText
                    objectName: "friendName"
                    // One line: text from others may hold line breaks.
                    maximumLineCount: 1
                    y: 4
                    width: parent.width - (offsetText.visible ? offsetText.width + 8 : 0)
                           - (dayWord.visible ? dayWord.width + 6 : 0)
                    theme: root.theme
                    font: Typography.font(14.4, Font.DemiBold)
                    lineHeight: 1.0
                    elide: Text.ElideRight
                    text: root.user.name || ""
                }
                // "Tomorrow" or "Yesterday" when the friend's date is not the user's.
                DayWord {
                    id: dayWord
                    anchors.right: offsetText.left
                    anchors.rightMargin: 6
                    y: 4
                    theme: root.theme
                    zone: root.hasPlace ? root.user.timezone : ""
                    time: root.moment
                    color: root.theme.foreground
                }
                SmallText {
                    id: offsetText
                    objectName: "friendOffset"
                    anchors.right: parent.right
                    y: 4
                    visible: root.hasPlace
                    theme: root.theme
                    color: root.theme.secondary
                    text: root.hasPlace
                          ? Offsets.shownText(root.user.timezone, root.moment, root.relativeOffset)
                          : ""
                }
            }
            Item {
                width: parent.width
                height: Math.max(details.height + 6, clock.visible ? clock.height : 0)
                Column {
                    id: details
                    y: 6
                    width: parent.width - (clock.visible ? clock.width + 8 : 0)
                    spacing: 4
                    Item {
                        visible: (root.user.status || "") !== ""
                        width: Math.min(statusText.implicitWidth + 8, parent.width)
                        height: statusText.implicitHeight + 4
                        OutlineDecoration {
                            anchors.fill: parent
                            theme: root.theme
                            radius: 8
                            color: root.alpha(root.theme.foreground, 0.1)
                        }
                        SmallText {
                            id: statusText
                            objectName: "friendStatus"
                            // One line: text from others may hold line breaks.
                            maximumLineCount: 1
                            x: 4
                            y: 2
                            width: parent.width - 8
                            elide: Text.ElideRight
                            theme: root.theme
                            font: Typography.font(12.6, Font.Normal)
                            text: root.user.status || ""
                        }
                    }
                    PlaceLine {
                        id: placeLine
                        width: parent.width
                        theme: root.theme
                        user: root.user
                    }
                    SmallText {
                        objectName: "actionFailure"
                        Accessible.role: Accessible.AlertMessage
                        Accessible.ignored: !visible
                        visible: root.failureText !== ""
                        width: parent.width
                        wrapMode: Text.Wrap
                        theme: root.theme
                        font: Typography.font(12, Font.DemiBold)
                        color: root.theme.danger
                        text: root.failureText
                    }
                }
                Time {
                    id: clock
                    objectName: "friendTime"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    visible: root.hasPlace
                    theme: root.theme
                    time: root.moment
                    utcOffset: root.hasPlace ? Offsets.zoneOffsetSeconds(root.user.timezone, root.moment) : 0
                    direction: root.direction
                    Accessible.role: Accessible.StaticText
                    Accessible.name: shown
                }
            }
        }
    }
}
