import QtQuick
import QtQuick.Controls
import Hourlune

// My own card, pinned over the friends: avatar, name, the status line I can edit, my clock and
// my offset from UTC, and the menu.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject userBloc
    property QtObject authBloc
    property QtObject appBloc
    // Behind the card: what scrolls under it (blurred); the background shows through on desktops.
    property Item backdropSource
    property bool desktop: true
    readonly property var userData: userBloc ? userBloc.userData : ({})
    readonly property bool hasUser: userData.id !== undefined
    readonly property var moment: appBloc ? appBloc.currentTime : new Date()
    readonly property real clockOffset: appBloc ? appBloc.offsetSeconds : 0
    property real rememberedOffset: 0
    property string direction: "reverse"
    readonly property alias statusField: status
    readonly property alias actions: actions

    signal myRequests
    signal refresh

    // The field shows the stored status unless I am typing in it.
    function syncStatus() {
        if (!hasUser || status.activeFocus)
            return;
        const stored = userData.status || "";
        if (status.text !== stored) {
            status.text = stored;
            status.cursorPosition = status.length;
            status.ensureVisible(0); // unfocused, the line reads from its start
        }
    }

    onClockOffsetChanged: {
        direction = clockOffset > rememberedOffset ? "forward" : "reverse";
        rememberedOffset = clockOffset;
    }
    onUserDataChanged: syncStatus()
    Component.onCompleted: syncStatus()

    Rectangle {
        anchors.fill: parent
        color: root.theme.background
        opacity: root.desktop ? 0 : 0.9
    }

    Skeleton {
        visible: !root.hasUser
        anchors.verticalCenter: parent.verticalCenter
        x: 10
        width: parent.width - 20
        height: 20
        theme: root.theme
    }

    Row {
        id: row
        visible: root.hasUser
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - 20
        spacing: 10

        Avatar {
            id: avatar
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            size: Math.max(50, Math.min(70, (root.height - 20) / 3 + 10))
            source: root.userData.avatar || ""
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - avatar.width - clockColumn.width - actions.width - 3 * row.spacing
            spacing: 4
            Text {
                objectName: "meName"
                // One line: text from others may hold line breaks.
                maximumLineCount: 1
                width: parent.width
                textFormat: Text.PlainText
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.ignored: !visible
                font: Typography.font(16, Font.Bold)
                color: root.theme.foreground
                text: root.userData.name || ""
            }
            SmallText {
                objectName: "statusNotSaved"
                visible: root.userBloc && root.userBloc.statusNotSaved === true
                theme: root.theme
                font: Typography.font(11, Font.DemiBold)
                color: root.theme.danger
                text: qsTranslate("AppLocalizations", "Status not saved")
                Accessible.role: Accessible.AlertMessage
                Accessible.ignored: !visible
            }
            SmallText {
                objectName: "statusReplaced"
                visible: root.userBloc && root.userBloc.statusReplaced === true
                         && root.userBloc.statusNotSaved !== true
                width: parent.width
                elide: Text.ElideRight
                theme: root.theme
                font: Typography.font(11, Font.DemiBold)
                color: root.theme.danger
                text: qsTranslate("AppLocalizations", "Replaced by a newer status")
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
                Accessible.ignored: !visible
            }
            TextField {
                id: status
                objectName: "statusField"
                width: parent.width
                padding: 0
                topPadding: 0
                bottomPadding: 0
                background: null
                maximumLength: 200
                selectByMouse: true
                font: Typography.font(12.6, Font.Normal)
                color: root.theme.secondary
                selectionColor: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                        root.theme.primary.b, 0.4)
                placeholderText: qsTranslate("AppLocalizations", "Enter your status")
                placeholderTextColor: root.theme.secondary
                activeFocusOnTab: true
                Accessible.name: placeholderText
                Accessible.description: root.userBloc && root.userBloc.statusNotSaved === true
                                        ? qsTranslate("AppLocalizations", "Status not saved") : ""
                // Only what I type is sent: the text set from the stored status is that status.
                onTextEdited: root.userBloc.setStatus(text)
                onActiveFocusChanged: {
                    if (activeFocus)
                        return;
                    root.syncStatus();
                    ensureVisible(0);
                }
                Keys.onEscapePressed: focus = false
                Keys.onReturnPressed: focus = false

                FocusRing {
                    target: status
                    theme: root.theme
                    targetRadius: 4
                }
                // The text menu, as in every text field: right click, the Menu key or
                // Shift+F10.
                Keys.onPressed: event => textMenu.openFromKey(event)
                TapHandler {
                    acceptedButtons: Qt.RightButton
                    onTapped: eventPoint => textMenu.openAt(eventPoint.position.x,
                                                            eventPoint.position.y)
                }
                AppTextMenu {
                    id: textMenu
                    objectName: "statusTextMenuLoader"
                    // (`status` here would be the loader's own.)
                    field: root.statusField
                    theme: root.theme
                }
            }
        }
        Column {
            id: clockColumn
            anchors.verticalCenter: parent.verticalCenter
            Time {
                objectName: "meTime"
                anchors.right: parent.right
                theme: root.theme
                font: Typography.font(14.4 * 1.3, Font.Bold)
                time: root.moment
                utcOffset: FriendsTab.deviceOffsetSeconds(root.moment)
                direction: root.direction
                Accessible.role: Accessible.StaticText
                Accessible.name: shown
                Accessible.ignored: !visible
            }
            SmallText {
                objectName: "meOffset"
                Accessible.ignored: !visible
                anchors.right: parent.right
                theme: root.theme
                color: root.theme.secondary
                text: FriendsTab.utcLabel(root.moment)
            }
        }
        MeCardActions {
            id: actions
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            userBloc: root.userBloc
            authBloc: root.authBloc
            onMyRequests: root.myRequests()
            onRefresh: root.refresh()
        }
    }
}
