import QtQuick
import QtQuick.Controls
import Hourlune

// The people I asked to be friends, each with "Cancel". Shown in a modal sheet. A cancel in
// flight dims its button; a failed one says so on the card.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    // The sheet holding this screen (set by the router).
    property var modal
    readonly property var myRequests: userBloc ? userBloc.myRequests : []

    readonly property alias tracker: requestTracker

    ActionTracker {
        id: requestTracker
        userBloc: root.userBloc
    }
    implicitWidth: 360
    implicitHeight: 500
    Accessible.role: Accessible.Pane
    Accessible.name: title.text

    TitleText {
        id: title
        x: 8
        y: 8
        theme: root.theme
        text: qsTranslate("AppLocalizations", "My requests")
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }

    Item {
        id: area
        anchors.top: title.bottom
        anchors.topMargin: 18
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        RegularText {
            objectName: "noRequests"
            Accessible.ignored: !visible
            visible: root.myRequests.length === 0
            anchors.centerIn: parent
            theme: root.theme
            text: qsTranslate("AppLocalizations", "No requests")
        }
        ListView {
            id: list
            objectName: "myRequestsList"
            anchors.fill: parent
            visible: root.myRequests.length > 0
            model: root.myRequests
            spacing: 8
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTranslate("AppLocalizations", "My requests")
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                implicitWidth: 6
                padding: 1
            }
            delegate: RequestedUserCard {
                required property var modelData
                x: 10
                width: list.width - 20
                theme: root.theme
                user: modelData
                tracker: root.tracker
                onCancel: root.tracker.run(modelData.id, "cancel",
                                      () => root.userBloc.cancelFriendRequest(modelData.id))
            }
        }
    }
}
