import QtQuick
import Hourlune

// The friends, in the order the state holds them; each row slides aside to delete.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    property QtObject appBloc
    property QtObject settingsBloc
    readonly property var friends: userBloc ? userBloc.friends : []
    readonly property bool relativeOffset: settingsBloc ? settingsBloc.relativeTimezoneOffset : false

    function closeRows(exceptRow) {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i);
            if (row && row !== exceptRow)
                row.close();
        }
    }
    function closeRowsOutside(scenePoint) {
        for (let i = 0; i < rows.count; ++i) {
            const row = rows.itemAt(i);
            if (row)
                row.closeIfOutside(scenePoint);
        }
    }

    implicitHeight: friends.length === 0 ? empty.implicitHeight + 16 : column.implicitHeight + 20

    RegularText {
        id: empty
        visible: root.friends.length === 0
        anchors.centerIn: parent
        theme: root.theme
        font: Typography.font(14.4, Font.Bold)
        color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                       root.theme.foreground.b, 0.7)
        text: qsTranslate("AppLocalizations", "No friends yet")
    }

    Column {
        id: column
        x: 10
        y: 10
        width: root.width - 20
        Repeater {
            id: rows
            model: root.friends
            delegate: UserFriendActions {
                id: row
                required property var modelData
                width: column.width
                theme: root.theme
                userId: modelData.id
                userName: modelData.name
                onOpened: root.closeRows(row)
                onDeleteConfirmed: root.userBloc.removeFriend(modelData.id)

                Item {
                    width: column.width
                    height: card.implicitHeight + 6
                    UserCard {
                        id: card
                        y: 3
                        width: parent.width
                        theme: root.theme
                        user: row.modelData
                        appBloc: root.appBloc
                        relativeOffset: root.relativeOffset
                    }
                }
            }
        }
    }
}
