import QtQuick
import Hourlune

// Find people by e-mail and ask them to be friends. Shown in a modal sheet.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    property QtObject searchUsersBloc
    // The sheet holding this screen (set by the router).
    property var modal
    readonly property bool isLoading: searchUsersBloc ? searchUsersBloc.isLoading : false
    readonly property var results: searchUsersBloc ? searchUsersBloc.results : []
    readonly property alias input: input

    // Without a sheet (a test hosting the screen directly) `closed` is all that happens.
    signal closed

    // Closed after the tap that asked for it has finished (the sheet takes its buttons along).
    function close() {
        Qt.callLater(closeNow);
    }
    function closeNow() {
        if (modal)
            modal.close(undefined);
        closed();
    }
    function add(user) {
        userBloc.requestFriend(user);
        close();
    }

    implicitWidth: 360
    implicitHeight: 500
    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Search by email")

    // Focus after the first frame, once the sheet is on screen.
    Timer {
        interval: 0
        running: true
        onTriggered: input.field.forceActiveFocus()
    }

    Item {
        id: top
        y: 10
        x: 8
        width: parent.width - 16
        height: Math.max(input.height, cancel.height)

        AppInput {
            id: input
            objectName: "searchInput"
            anchors.left: parent.left
            anchors.right: cancel.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            hint: qsTranslate("AppLocalizations", "Search by email")
            onTextChanged: root.searchUsersBloc.search(text)
        }
        AppButton {
            id: cancel
            objectName: "searchCancel"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            kind: "secondary"
            size: "small"
            text: qsTranslate("AppLocalizations", "Cancel")
            onTap: root.close()
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: root.close()
        }
    }

    Item {
        anchors.top: top.bottom
        anchors.topMargin: 10
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 12
        clip: true

        Column {
            visible: root.isLoading
            width: parent.width
            Repeater {
                model: root.isLoading ? 10 : 0
                Item {
                    width: parent.width
                    height: 108
                    Skeleton {
                        x: 8
                        y: 4
                        width: parent.width - 16
                        height: 100
                        theme: root.theme
                    }
                }
            }
        }
        RegularText {
            objectName: "noResults"
            visible: !root.isLoading && root.results.length === 0 && input.text !== ""
            anchors.centerIn: parent
            theme: root.theme
            text: qsTranslate("AppLocalizations", "No results")
        }
        Column {
            visible: !root.isLoading
            width: parent.width
            Repeater {
                model: root.isLoading ? [] : root.results
                delegate: Item {
                    required property var modelData
                    width: parent.width
                    height: card.implicitHeight + 8
                    SearchUserCard {
                        id: card
                        x: 8
                        y: 4
                        width: parent.width - 16
                        theme: root.theme
                        user: modelData
                        onAdd: root.add(modelData)
                    }
                }
            }
        }
    }
}
