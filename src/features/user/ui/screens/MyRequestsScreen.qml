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
    // When the people listed last changed: the list is made anew then, and a card now under
    // the pointer may be someone else's than a moment ago.
    property double listChangedAt: 0
    property string listedIds: ""
    property bool shown: false
    onMyRequestsChanged: {
        const ids = myRequests.map(u => u.id).join("\n");
        if (shown && ids !== listedIds)
            listChangedAt = Date.now();
        listedIds = ids;
    }
    Component.onCompleted: {
        listedIds = myRequests.map(u => u.id).join("\n");
        shown = true;
    }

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
                listChangedAt: root.listChangedAt
                onCancel: root.tracker.run(modelData.id, "cancel",
                                      () => root.userBloc.cancelFriendRequest(modelData.id))
            }
        }
    }
}
