import QtQuick
import QtQuick.Controls
import Hourlune

// The people I asked to be friends, each with "Cancel". Shown in a modal sheet.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    // The sheet holding this screen (set by the router).
    property var modal
    readonly property var myRequests: userBloc ? userBloc.myRequests : []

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
            visible: root.myRequests.length === 0
            anchors.centerIn: parent
            theme: root.theme
            text: qsTranslate("AppLocalizations", "No requests")
        }
        Flickable {
            anchors.fill: parent
            visible: root.myRequests.length > 0
            contentHeight: list.height
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Column {
                id: list
                x: 10
                width: parent.width - 20
                spacing: 8
                Repeater {
                    model: root.myRequests
                    delegate: RequestedUserCard {
                        required property var modelData
                        width: list.width
                        theme: root.theme
                        user: modelData
                        onCancel: root.userBloc.cancelFriendRequest(modelData.id)
                    }
                }
            }
        }
    }
}
