import QtQuick
import QtQuick.Controls
import Hourlune

// Find people by e-mail and ask them to be friends. Shown in a modal sheet. Each result shows
// where we stand ("Add", "Requested", "Friend", "Asked you" with "Accept"); the sheet closes when
// an Add has gone through, and stays open with the failure said on the card when it has not.
// Keyboard: Down/Up move the highlight through the results, Enter chooses it (the first by
// default), Escape closes.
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
    readonly property alias list: resultList
    readonly property alias tracker: searchTracker
    // The highlighted result (Enter chooses it).
    property int highlighted: 0
    // Ids whose Add this sheet sent and waits for.
    property var adding: ({})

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
        const sent = tracker.run(user.id, "add", () => userBloc.requestFriend(user));
        if (!sent)
            return;
        // A state container that does not report how actions end: close at once, as before.
        if (!tracker.reportsEnds)
            close();
    }
    function accept(user) {
        tracker.run(user.id, "accept", () => userBloc.acceptFriend(user.id));
    }
    // Enter: the highlighted result's action.
    function choose() {
        const card = resultList.itemAtIndex(highlighted);
        if (card && !isLoading)
            card.trigger();
    }
    function move(step) {
        if (resultList.count === 0)
            return;
        highlighted = Math.max(0, Math.min(resultList.count - 1, highlighted + step));
        resultList.positionViewAtIndex(highlighted, ListView.Contain);
    }

    onResultsChanged: highlighted = 0

    implicitWidth: 360
    implicitHeight: 500
    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Search by email")

    Component.onCompleted: {
        // The people found last time may have changed standing since.
        if (searchUsersBloc && searchUsersBloc.refresh !== undefined)
            searchUsersBloc.refresh();
    }

    ActionTracker {
        id: searchTracker
        userBloc: root.userBloc
        onSucceeded: (userId, action) => {
            if (action === "add")
                root.close();
        }
    }

    Keys.onPressed: event => {
        if (event.key === Qt.Key_Down) {
            move(1);
        } else if (event.key === Qt.Key_Up) {
            move(-1);
        } else if (event.key === Qt.Key_Escape) {
            close();
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
                   && input.field.activeFocus) {
            choose();
        } else {
            return;
        }
        event.accepted = true;
    }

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
            activeFocusOnTab: true
            theme: root.theme
            kind: "secondary"
            size: "small"
            text: qsTranslate("AppLocalizations", "Cancel")
            onTap: root.close()
            Accessible.role: Accessible.Button
            Accessible.name: text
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
                        Accessible.ignored: true
                    }
                }
            }
        }
        RegularText {
            objectName: "noResults"
            Accessible.ignored: !visible
            visible: !root.isLoading && root.results.length === 0 && input.text !== ""
            anchors.centerIn: parent
            theme: root.theme
            text: qsTranslate("AppLocalizations", "No results")
        }
        ListView {
            id: resultList
            objectName: "searchResults"
            visible: !root.isLoading
            anchors.fill: parent
            model: root.isLoading ? [] : root.results
            boundsBehavior: Flickable.StopAtBounds
            Accessible.role: Accessible.List
            Accessible.name: qsTranslate("AppLocalizations", "Search by email")
            ScrollBar.vertical: ScrollBar {
                policy: resultList.contentHeight > resultList.height ? ScrollBar.AsNeeded
                                                                     : ScrollBar.AlwaysOff
                implicitWidth: 6
                padding: 1
            }
            delegate: Item {
                id: result
                required property var modelData
                required property int index
                readonly property alias card: card
                function trigger() {
                    card.trigger();
                }
                width: resultList.width
                height: card.implicitHeight + 8
                SearchUserCard {
                    id: card
                    x: 8
                    y: 4
                    width: parent.width - 16
                    theme: root.theme
                    user: result.modelData
                    tracker: root.tracker
                    highlighted: result.index === root.highlighted && input.field.activeFocus
                    onAdd: root.add(result.modelData)
                    onAccept: root.accept(result.modelData)
                }
            }
        }
    }
}
