import QtQuick
import QtQuick.Controls
import Hourlune

// Signed in: my card pinned on top, friends, incoming requests, "Add new friends", and the dial
// floating over the bottom. Pull down to reload.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject authBloc
    property QtObject userBloc
    property QtObject searchUsersBloc
    property QtObject appBloc
    property QtObject settingsBloc
    // Opens a modal sheet: (component, properties) -> sheet.
    property var openModal
    readonly property bool isError: userBloc ? userBloc.isError : false
    readonly property bool isLoading: userBloc ? userBloc.isLoading : false
    readonly property real pullThreshold: 60
    // A refresh the user started by pulling; the spinner shows until loading has ended.
    property bool refreshPending: false
    property bool lastIsLoading: false
    // How far the list is scrolled from its top (negative while pulled down).
    readonly property real scrolled: flick.contentY - flick.originY + flick.topMargin
    readonly property real pulled: Math.max(0, -scrolled)
    readonly property real headerHeight: Math.max(70, 80 - Math.max(0, scrolled)) + pulled
    readonly property alias flickable: flick
    readonly property alias header: header
    readonly property alias meCard: meCard
    readonly property alias usersList: flick
    readonly property alias tracker: friendsTracker

    function refresh() {
        if (refreshPending)
            return;
        refreshPending = true;
        userBloc.refresh();
    }
    // The sheet this screen has open: one at a time, however many presses reach the button.
    property var openSheet: null
    function openOnce(component) {
        if (openSheet)
            return;
        const sheet = root.openModal(component, {});
        if (!sheet || !sheet.completed)
            return;
        openSheet = sheet;
        sheet.completed.connect(() => {
            if (root.openSheet === sheet)
                root.openSheet = null;
        });
    }
    function openSearch() {
        openOnce(searchComponent);
    }
    function openMyRequests() {
        openOnce(myRequestsComponent);
    }

    Connections {
        target: root.userBloc
        function onStateChanged() {
            FriendsTab.log("oldWidget.isLoading: " + root.lastIsLoading);
            root.lastIsLoading = root.userBloc.isLoading;
            if (!root.userBloc.isLoading && root.refreshPending)
                root.refreshPending = false;
        }
    }
    Component.onCompleted: lastIsLoading = isLoading

    // Refresh without pulling: F5 (the platform's refresh key) and Ctrl+R.
    Shortcut {
        sequences: [StandardKey.Refresh, "Ctrl+R"]
        enabled: root.visible
        onActivated: root.refresh()
    }
    Component {
        id: searchComponent
        SearchUsersScreen {
            theme: root.theme
            userBloc: root.userBloc
            searchUsersBloc: root.searchUsersBloc
        }
    }
    Component {
        id: myRequestsComponent
        MyRequestsScreen {
            theme: root.theme
            userBloc: root.userBloc
        }
    }

    // My card, pinned: 80 high at rest, 70 once scrolled, taller while pulled down.
    Item {
        id: header
        z: 2 // over the list; first in the tree so that Tab starts here
        width: parent.width
        height: root.headerHeight + failureBox.height

        // Rows scrolled under my card are covered, not shown through it: a see-through card
        // mixes their text with mine.
        Rectangle {
            objectName: "meCardBackdrop"
            anchors.fill: parent
            visible: root.scrolled > 0
            color: root.theme.background
        }
        MeCardController {
            id: meCard
            objectName: "meCard"
            width: parent.width
            height: root.headerHeight
            theme: root.theme
            userBloc: root.userBloc
            authBloc: root.authBloc
            appBloc: root.appBloc
            onMyRequests: root.openMyRequests()
            onRefresh: root.refresh()
        }
        // A failed load says so right under my card, pinned with it: neither scrolling nor the
        // lists growing above can put it under the card.
        Item {
            id: failureBox
            anchors.top: meCard.bottom
            width: parent.width
            visible: root.isError
            height: visible ? failure.implicitHeight + 12 : 0
            RegularText {
                id: failure
                objectName: "loadFailure"
                Accessible.role: Accessible.AlertMessage
                Accessible.ignored: !visible
                anchors.centerIn: parent
                width: parent.width - 24
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                theme: root.theme
                font: Typography.font(14.4, Font.DemiBold)
                color: root.theme.danger
                text: qsTranslate("AppLocalizations", "Load data failed, please try later")
            }
        }
    }

    ActionTracker {
        id: friendsTracker
        userBloc: root.userBloc
    }

    UsersList {
        id: flick
        objectName: "friendsFlickable"
        anchors.fill: parent
        theme: root.theme
        userBloc: root.userBloc
        appBloc: root.appBloc
        settingsBloc: root.settingsBloc
        tracker: friendsTracker
        topMargin: root.refreshPending ? 40 : 0
        focus: true

        Behavior on topMargin {
            NumberAnimation { duration: 150 }
        }

        onDragEnded: {
            if (root.pulled > root.pullThreshold && !root.refreshPending)
                root.refresh();
        }
        onMovementStarted: closeRows(null)

        TapHandler {
            gesturePolicy: TapHandler.DragThreshold
            grabPermissions: PointerHandler.ApprovesTakeOverByAnything
            onTapped: eventPoint => flick.closeRowsOutside(eventPoint.scenePosition)
        }

        header: Column {
            width: flick.width
            Item { width: 1; height: 90 } // under the pinned card, and 10 above the rows
            // The failure line under my card takes its room above the rows.
            Item { width: 1; height: failureBox.height }
        }
        footer: Column {
            width: flick.width
            Item { width: 1; height: 10 }
            Item {
                width: parent.width
                height: addButton.implicitHeight + 16
                PlaceholderButton {
                    id: addButton
                    objectName: "addFriendsButton"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    activeFocusOnTab: true
                    theme: root.theme
                    text: qsTranslate("AppLocalizations", "Add new friends")
                    onTap: root.openSearch()
                    onActiveFocusChanged: if (activeFocus) flick.positionViewAtEnd()
                    // A screen reader's press taps it (PlaceholderButton's own action).
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    FocusRing {
                        target: addButton
                        theme: root.theme
                        targetRadius: 12
                    }
                }
            }
            Item { width: 1; height: 100 } // clear of the dial
        }
    }

    // The pull-to-refresh spinner, above the content under my card.
    BusyIndicator {
        z: 1
        palette.dark: root.theme.foreground
        objectName: "refreshSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: header.height + 2
        width: 28
        height: 28
        running: root.refreshPending
        visible: root.refreshPending || root.pulled > 8
        opacity: root.refreshPending ? 1 : Math.min(1, root.pulled / root.pullThreshold)
        Accessible.name: qsTranslate("AppLocalizations", "Refreshing")
        Accessible.ignored: !visible
    }

    // The dial of the places tab, floating over the bottom edge.
    TimeScrollerWrapper {
        id: dial
        objectName: "friendsDial"
        anchors.bottom: parent.bottom
        width: parent.width
        theme: root.theme
        appBloc: root.appBloc
    }
}
