import QtQuick
import QtQuick.Controls
import Hourlune

// The friends (each row slides aside to delete) and under them the incoming requests, as one
// list view over FriendsListModel: only the rows on screen exist, and a new state changes single
// rows, so an open row keeps its place. Skeleton rows show until the lists have loaded once.
ListView {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    property QtObject appBloc
    property QtObject settingsBloc
    property ActionTracker tracker
    readonly property bool relativeOffset: settingsBloc ? settingsBloc.relativeTimezoneOffset : false
    readonly property alias rows: rowsModel
    readonly property alias confirmation: dialog
    // When the lists arrive after the view was made (a sign-in, the first load), the rows on
    // screen are made a piece per frame, each showing a plain placeholder until it is complete:
    // made at once they would freeze the popover for a few frames. Rows scrolled in later are
    // made at once (one per frame is cheap), and so are rows of lists already at hand.
    // A plain field, not a property: a Loader whose `asynchronous` changes while it loads
    // completes at once, so rows already on their way must not see the fill end.
    readonly property var fill: ({ gradual: false })
    Component.onCompleted: fill.gradual = !(userBloc && userBloc.listsLoaded)

    // Closes every open row but `exceptRow`.
    function closeRows(exceptRow) {
        for (const row of openRows()) {
            if (row !== exceptRow)
                row.close();
        }
    }
    function closeRowsOutside(scenePoint) {
        for (const row of openRows())
            row.closeIfOutside(scenePoint);
    }
    function openRows() {
        const out = [];
        const items = contentItem.children;
        for (let i = 0; i < items.length; ++i) {
            const row = items[i].row;
            if (row && row.position > 0)
                out.push(row);
        }
        return out;
    }
    function deleteFriend(userId) {
        tracker.run(userId, "delete", () => userBloc.removeFriend(userId));
    }
    function accept(userId) {
        tracker.run(userId, "accept", () => userBloc.acceptFriend(userId));
    }
    function decline(userId) {
        tracker.run(userId, "decline", () => userBloc.rejectFriend(userId));
    }

    model: FriendsListModel {
        id: rowsModel
        userBloc: root.userBloc
    }
    // Rows exist only while on screen: one for each visible friend, made as it scrolls in and
    // gone (also from the accessibility tree) as it leaves.
    cacheBuffer: 0
    boundsBehavior: Flickable.DragOverBounds
    // Pulling down works also when the rows fit.
    flickableDirection: Flickable.VerticalFlick
    clip: true
    Accessible.role: Accessible.List
    Accessible.name: qsTranslate("AppLocalizations", "Friends")

    ScrollBar.vertical: ScrollBar {
        // Only while there is something to scroll; thin, in the rows' outer margin.
        policy: root.contentHeight > root.height + 1 ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        implicitWidth: 6
        padding: 1
        Accessible.ignored: !visible || policy === ScrollBar.AlwaysOff
    }

    ConfirmDeleteDialog {
        id: dialog
        theme: root.theme
        onConfirmedFor: userId => root.deleteFriend(userId)
    }

    delegate: Item {
        id: entry

        required property int index
        required property string kind
        required property string key
        required property string userId
        required property var user
        readonly property Item row: loader.item && kind === "friend" ? loader.item : null

        width: root.width
        height: loader.item ? loader.item.height : loader.status === Loader.Loading ? 68 : 0

        // A row reached by keyboard scrolls into view.
        onActiveFocusChanged: if (activeFocus) root.positionViewAtIndex(index, ListView.Contain)

        Rectangle {
            objectName: "rowPlaceholder"
            x: 10
            y: 3
            width: parent.width - 20
            height: 62
            radius: root.theme.radius
            visible: loader.status === Loader.Loading
            color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                           root.theme.foreground.b, 0.06)
        }
        Loader {
            id: loader
            width: parent.width
            asynchronous: root.fill.gradual && entry.kind !== "skeleton"
            // The first real row made ends the gradual fill: later rows come one at a time.
            onLoaded: if (entry.kind !== "skeleton") root.fill.gradual = false
            sourceComponent: entry.kind === "friend" ? friendRow
                             : entry.kind === "request" ? requestRow
                             : entry.kind === "requestsTitle" ? requestsTitle
                             : entry.kind === "empty" ? emptyRow : skeletonRow
        }

        Component {
            id: friendRow
            UserFriendActions {
                id: actions
                width: entry.width
                height: implicitHeight
                theme: root.theme
                userId: entry.userId
                userName: entry.user.name || ""
                confirmation: dialog
                busy: root.tracker.busy(entry.userId, ["delete"])
                failureText: root.tracker.failureText(root.tracker.failure(entry.userId))
                onOpened: root.closeRows(actions)
                onDeleteConfirmed: root.deleteFriend(entry.userId)
                onMenuRequested: card.openMenuFromKeyboard()
                onActiveFocusChanged: if (activeFocus) root.positionViewAtIndex(entry.index, ListView.Contain)

                Item {
                    width: entry.width
                    height: card.implicitHeight + 6
                    UserCard {
                        id: card
                        x: 10
                        y: 3
                        width: parent.width - 20
                        opacity: actions.busy ? 0.5 : 1
                        theme: root.theme
                        user: entry.user
                        appBloc: root.appBloc
                        relativeOffset: root.relativeOffset
                        failureText: actions.failureText
                    }
                }
            }
        }
        Component {
            id: requestRow
            Item {
                width: entry.width
                height: card.implicitHeight + 8
                UserRequestCard {
                    id: card
                    x: 10
                    y: 4
                    width: parent.width - 20
                    theme: root.theme
                    user: entry.user
                    appBloc: root.appBloc
                    tracker: root.tracker
                    viewY: entry.y - root.contentY
                    viewMoving: root.moving
                    onAccept: root.accept(entry.userId)
                    onDecline: root.decline(entry.userId)
                }
            }
        }
        Component {
            id: requestsTitle
            Item {
                width: entry.width
                height: title.implicitHeight + 16
                SmallText {
                    id: title
                    x: 10
                    y: 10
                    theme: root.theme
                    color: root.theme.secondary
                    text: qsTranslate("AppLocalizations", "Requests")
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
            }
        }
        Component {
            id: emptyRow
            Item {
                width: entry.width
                height: empty.implicitHeight + 16
                RegularText {
                    id: empty
                    objectName: "noFriends"
                    anchors.centerIn: parent
                    theme: root.theme
                    font: Typography.font(14.4, Font.Bold)
                    color: root.theme.secondary
                    text: qsTranslate("AppLocalizations", "No friends yet")
                }
            }
        }
        Component {
            id: skeletonRow
            Item {
                width: entry.width
                height: 68
                Skeleton {
                    objectName: "friendSkeleton"
                    x: 10
                    y: 3
                    width: parent.width - 20
                    height: 62
                    theme: root.theme
                    Accessible.ignored: true
                }
            }
        }
    }
}
