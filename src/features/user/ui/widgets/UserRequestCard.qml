import QtQuick
import Hourlune

// Someone asking to be friends: who, where and their time, with "Accept" and "Decline". Both
// buttons go dim at the first tap, until the action ends (the card goes away when the request
// does; after a failure it says so and the buttons work again). With a `tracker` the busy state
// and the failure come from it (kept by user id, so they outlive this card).
Item {
    id: root

    property QtObject theme: AppTheme
    property var user: ({})
    property QtObject appBloc
    property ActionTracker tracker
    property bool localBusy: false
    readonly property string userId: user.id || ""
    readonly property bool busy: tracker ? tracker.busy(userId, ["accept", "decline"]) : localBusy
    readonly property string failureText: tracker ? tracker.failureText(tracker.failure(userId)) : ""
    readonly property bool hasPlace: user.timezone !== undefined
    readonly property var moment: appBloc ? appBloc.currentTime : new Date()
    readonly property real clockOffset: appBloc ? appBloc.offsetSeconds : 0
    property real rememberedOffset: 0
    property string direction: "reverse"
    // Where the list shows the card and whether the person is scrolling it: a card that moved
    // under the pointer (a row above went away or came) takes no pointer tap within the
    // double-click interval, so the second click of a double click on the card before cannot
    // act on this person. Keys and screen readers act on what has the focus: not held back.
    property real viewY: 0
    property bool viewMoving: false
    property double movedAt: 0
    readonly property int settleInterval: Qt.styleHints.mouseDoubleClickInterval

    signal accept
    signal decline

    function justMoved() {
        return Date.now() - movedAt < settleInterval;
    }
    // Placing a new card is not a move.
    property bool placed: false
    Component.onCompleted: Qt.callLater(() => placed = true)
    onViewYChanged: if (placed && !viewMoving) movedAt = Date.now()

    function act(which, byPointer) {
        if (busy || (byPointer && justMoved()))
            return;
        if (!tracker)
            localBusy = true;
        if (which === "accept")
            accept();
        else
            decline();
    }

    onClockOffsetChanged: {
        direction = rememberedOffset < clockOffset ? "forward" : "reverse";
        rememberedOffset = clockOffset;
    }

    implicitHeight: Math.max(60, info.implicitHeight)
    Accessible.role: Accessible.ListItem
    Accessible.name: user.name || ""
    Accessible.description: [user.placeName || "", clock.shown, failureText]
                            .filter(t => t !== "").join(", ")

    Avatar {
        id: avatar
        theme: root.theme
        size: 60
        source: root.user.avatar || ""
    }
    Column {
        id: info
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: clock.left
        anchors.rightMargin: 10

        RegularText {
            objectName: "requesterName"
            // One line: text from others may hold line breaks.
            maximumLineCount: 1
            width: parent.width
            elide: Text.ElideRight
            theme: root.theme
            font: Typography.font(14.4, Font.Bold)
            text: root.user.name || ""
        }
        Item { width: 1; height: 4 }
        Row {
            width: parent.width
            spacing: 2
            SvgIcon {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                source: "qrc:/Hourlune/icons/map_pin.svg"
                color: root.theme.secondary
            }
            SmallText {
                objectName: "requesterPlace"
                // One line: text from others may hold line breaks.
                maximumLineCount: 1
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 20
                elide: Text.ElideRight
                theme: root.theme
                font: Typography.font(12.6, Font.Normal)
                color: root.theme.secondary
                text: root.user.placeName || ""
            }
        }
        Item { width: 1; height: 8 }
        Row {
            spacing: 10
            AppButton {
                objectName: "acceptButton"
                theme: root.theme
                kind: "primary"
                size: "small"
                disabled: root.busy
                text: qsTranslate("AppLocalizations", "Accept")
                textColor: root.theme.background
                activeFocusOnTab: true
                onTap: root.act("accept", tappedByPointer)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: root.user.name || ""
            }
            AppButton {
                objectName: "declineButton"
                theme: root.theme
                kind: "secondary"
                size: "small"
                disabled: root.busy
                color: Qt.rgba(root.theme.danger.r, root.theme.danger.g, root.theme.danger.b, 0.1)
                text: qsTranslate("AppLocalizations", "Decline")
                textColor: root.theme.danger
                activeFocusOnTab: true
                onTap: root.act("decline", tappedByPointer)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.description: root.user.name || ""
            }
        }
        SmallText {
            objectName: "actionFailure"
            Accessible.role: Accessible.AlertMessage
            Accessible.ignored: !visible
            visible: root.failureText !== ""
            width: parent.width
            topPadding: 4
            wrapMode: Text.Wrap
            theme: root.theme
            font: Typography.font(12, Font.DemiBold)
            color: root.theme.danger
            text: root.failureText
        }
    }
    // Without a place the requester's time is shown as UTC, and says so: it is not theirs.
    Time {
        id: clock
        objectName: "requesterTime"
        anchors.right: parent.right
        theme: root.theme
        time: root.moment
        utcOffset: root.hasPlace ? Offsets.zoneOffsetSeconds(root.user.timezone, root.moment) : 0
        direction: root.direction
        Accessible.role: Accessible.StaticText
        Accessible.name: root.hasPlace ? shown : FriendsTab.utcLabelFor(0) + " " + shown
    }
    SmallText {
        objectName: "requesterTimeUtc"
        visible: !root.hasPlace
        anchors.right: parent.right
        anchors.top: clock.bottom
        theme: root.theme
        color: root.theme.secondary
        text: FriendsTab.utcLabelFor(0)
        Accessible.ignored: true
    }
}
