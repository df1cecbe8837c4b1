import QtQuick
import Hourlune

// Incoming friend requests under the title "Requests"; nothing when there are none.
Column {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    property QtObject appBloc
    readonly property var requests: userBloc ? userBloc.requests : []

    visible: requests.length > 0
    height: visible ? implicitHeight : 0
    spacing: 8
    leftPadding: 10
    rightPadding: 10

    SmallText {
        theme: root.theme
        color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                       root.theme.foreground.b, 0.6)
        text: qsTranslate("AppLocalizations", "Requests")
        Accessible.role: Accessible.Heading
        Accessible.name: text
    }
    Repeater {
        model: root.requests
        delegate: UserRequestCard {
            required property var modelData
            width: root.width - 20
            theme: root.theme
            user: modelData
            appBloc: root.appBloc
            onAccept: root.userBloc.acceptFriend(modelData.id)
            onDecline: root.userBloc.rejectFriend(modelData.id)
        }
    }
}
