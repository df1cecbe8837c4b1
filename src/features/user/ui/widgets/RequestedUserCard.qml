import QtQuick
import Hourlune

// A person I asked to be friends, with "Cancel". With `addMode` it is a search result that shows
// where we stand: "Add" for a stranger, "Requested" once I asked, "Friend", or "Asked you" with
// "Accept". The action button goes dim from the tap until the action ends; a failure is said on
// the card and the button works again. With a `tracker` busy and failure come from it.
Item {
    id: root

    property QtObject theme: AppTheme
    property var user: ({})
    property bool addMode: false
    // The search result's standing: "none", "friend", "requested" or "askedYou".
    property string relation: user.relation || "none"
    // Marked as the one Enter chooses (keyboard in the search).
    property bool highlighted: false
    property ActionTracker tracker
    property bool localBusy: false
    readonly property string userId: user.id || ""
    readonly property bool busy: tracker ? tracker.busy(userId, ["add", "accept", "cancel"]) : localBusy
    readonly property string failureText: tracker ? tracker.failureText(tracker.failure(userId)) : ""
    // What the button does here ("" when there is no button).
    readonly property string action: !addMode ? "cancel"
                                     : relation === "none" ? "add"
                                     : relation === "askedYou" ? "accept" : ""
    readonly property string relationText: !addMode ? ""
                                           : relation === "friend" ? qsTranslate("AppLocalizations", "Friend")
                                           : relation === "requested" ? qsTranslate("AppLocalizations", "Requested")
                                           : relation === "askedYou" ? qsTranslate("AppLocalizations", "Asked you")
                                           : ""
    readonly property alias button: button

    signal cancel
    signal add
    signal accept

    // A card that moved under the pointer (one above it went away) takes no pointer tap for
    // the double-click interval: the second click of a double click on the card before is not
    // meant for this person.
    property double movedAt: 0
    // Set by a list that is made anew when it changes (its cards never move, they are new).
    property double listChangedAt: 0
    property bool placed: false
    readonly property int settleInterval: Qt.styleHints.mouseDoubleClickInterval
    Component.onCompleted: Qt.callLater(() => placed = true)
    onYChanged: if (placed) movedAt = Date.now()

    // Runs the card's action (a tap, Enter in the search, or a screen reader); once while busy.
    function trigger(byPointer) {
        if (busy || action === "")
            return;
        if (byPointer === true && Date.now() - Math.max(movedAt, listChangedAt) < settleInterval)
            return;
        if (!tracker && action !== "add")
            localBusy = true;
        if (action === "add")
            add();
        else if (action === "accept")
            accept();
        else
            cancel();
    }

    implicitHeight: Math.max(70, info.implicitHeight + 20)
    Accessible.role: Accessible.ListItem
    Accessible.name: user.name || ""
    Accessible.description: [user.email || "", relationText, failureText]
                            .filter(t => t !== "").join(", ")

    FilledDecoration {
        anchors.fill: parent
        theme: root.theme
        radius: 18
        color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                       root.theme.foreground.b, root.highlighted ? 0.16 : 0.1)
    }
    Rectangle {
        anchors.fill: parent
        visible: root.highlighted
        radius: 18
        color: "transparent"
        border.width: 2
        border.color: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                              root.theme.primary.b, 0.5)
    }
    Avatar {
        id: avatar
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        theme: root.theme
        size: 50
        source: root.user.avatar || ""
    }
    Column {
        id: info
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: side.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        RegularText {
            objectName: "userName"
            // One line: text from others may hold line breaks.
            maximumLineCount: 1
            width: parent.width
            elide: Text.ElideRight
            theme: root.theme
            font: Typography.font(14.4, Font.DemiBold)
            text: root.user.name || ""
        }
        SmallText {
            objectName: "userEmail"
            // One line: text from others may hold line breaks.
            maximumLineCount: 1
            width: parent.width
            elide: Text.ElideRight
            theme: root.theme
            font: Typography.font(12.6, Font.Normal)
            color: root.theme.secondary
            text: root.user.email || ""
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
    Column {
        id: side
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
        SmallText {
            objectName: "relation"
            Accessible.ignored: !visible
            visible: root.relationText !== ""
            anchors.right: parent.right
            theme: root.theme
            font: Typography.font(12, Font.DemiBold)
            color: root.theme.secondary
            text: root.relationText
        }
        AppButton {
            id: button
            objectName: root.action === "add" ? "addButton"
                        : root.action === "accept" ? "acceptButton" : "cancelButton"
            visible: root.action !== ""
            anchors.right: parent.right
            activeFocusOnTab: visible
            theme: root.theme
            size: "small"
            kind: root.addMode ? "primary" : "secondary"
            color: root.addMode ? undefined
                                : Qt.rgba(root.theme.danger.r, root.theme.danger.g,
                                          root.theme.danger.b, 0.1)
            disabled: root.busy
            text: root.action === "add" ? qsTranslate("AppLocalizations", "Add")
                  : root.action === "accept" ? qsTranslate("AppLocalizations", "Accept")
                  : qsTranslate("AppLocalizations", "Cancel")
            textColor: root.addMode ? root.theme.background : root.theme.danger
            onTap: root.trigger(tappedByPointer)
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.description: root.user.email || ""
        }
    }
}
