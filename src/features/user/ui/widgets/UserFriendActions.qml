import QtQuick
import Hourlune

// A friend's row that slides towards the leading edge to uncover "Delete"; sliding past 75 %
// of the width deletes too. Both ask first, in `confirmation` (one dialog shared by every row;
// a row without one makes its own). Haptics mark each pass over 0.3 of the width. By keyboard:
// Enter or Space uncovers "Delete" and moves to it, the Delete key asks at once, Escape closes.
Item {
    id: root

    property QtObject theme: AppTheme
    property string userId
    property string userName
    // A delete of this friend is in flight: the row neither slides nor asks again.
    property bool busy: false
    // Set when the last delete failed: the row comes back and closes.
    property string failureText
    property ConfirmDeleteDialog confirmation
    default property alias card: slider.data
    readonly property alias deleteAction: action
    // 0 closed .. 1 fully across.
    property real position: 0
    // Which side of 0.3 the slide was last seen on (-1 below, 1 above).
    property int lastSide: -1
    property bool dismissing: false
    readonly property real actionShare: 0.3
    readonly property real dismissShare: 0.75

    signal deleteConfirmed
    signal opened
    // The Menu key or Shift+F10: the card's menu is asked for.
    signal menuRequested

    function close() {
        if (dismissing)
            return;
        slide.to = 0;
        slide.restart();
    }
    function open() {
        if (busy)
            return;
        slide.to = actionShare;
        slide.restart();
        opened();
    }
    function closeIfOutside(scenePoint) {
        const p = mapFromItem(null, scenePoint.x, scenePoint.y);
        if (p.x < 0 || p.y < 0 || p.x > width || p.y > height)
            close();
    }
    // Asks; `dismiss` tells whether the row was slid past the end (then it slides out on "Yes").
    function confirmDelete(dismiss) {
        if (busy) {
            close();
            return;
        }
        if (!confirmation)
            confirmation = ownDialog.createObject(root);
        confirmation.ask(root, userId, dismiss);
    }
    // The answer of the dialog, while this row still shows the friend it asked about.
    function answer(yes, dismiss) {
        if (!yes) {
            if (dismiss)
                open();
            return;
        }
        if (dismiss)
            dismissAnimation.start();
        else
            deleteConfirmed();
    }
    // Back to a closed row showing the card (after a failed delete, or when it shows another
    // friend).
    function reset() {
        dismissAnimation.stop();
        slide.stop();
        dismissing = false;
        position = 0;
        lastSide = -1;
    }

    onFailureTextChanged: if (failureText !== "") reset()
    onUserIdChanged: reset()

    activeFocusOnTab: true
    Accessible.role: Accessible.ListItem
    Accessible.name: userName
    Accessible.onPressAction: open()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Delete) {
            confirmDelete(false);
        } else if ((event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    || event.key === Qt.Key_Space) && !busy) {
            open();
            action.forceActiveFocus();
        } else if (event.key === Qt.Key_Escape && position > 0) {
            close();
        } else if (event.key === Qt.Key_Menu
                   || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            menuRequested();
        } else {
            return;
        }
        event.accepted = true;
    }

    FocusRing {
        target: root
        theme: root.theme
        spread: -1 // inside: the row clips
        targetRadius: 16
    }
    Component {
        id: ownDialog
        ConfirmDeleteDialog {
            theme: root.theme
        }
    }
    onPositionChanged: {
        const side = position > actionShare ? 1 : (position < actionShare ? -1 : 0);
        if (side !== 0 && side !== lastSide) {
            lastSide = side;
            Haptics.lightImpact();
            Haptics.trackpadGeneric();
        }
    }

    implicitHeight: dismissing ? 0 : slider.childrenRect.height
    clip: true
    Behavior on implicitHeight {
        NumberAnimation { duration: 100 }
    }

    NumberAnimation {
        id: slide
        target: root
        property: "position"
        duration: 150
        easing.type: Easing.OutCubic
    }
    SequentialAnimation {
        id: dismissAnimation
        NumberAnimation {
            target: root
            property: "position"
            to: 1
            duration: 100
        }
        ScriptAction { script: root.dismissing = true }
        PauseAnimation { duration: 100 }
        ScriptAction { script: root.deleteConfirmed() }
    }

    // The drawer under the card: it grows from the trailing edge as the card moves away.
    Item {
        id: drawer
        anchors.right: parent.right
        width: Math.max(0, root.position * root.width)
        height: slider.childrenRect.height
        clip: true

        Item {
            id: action
            objectName: "deleteAction"
            anchors.right: parent.right
            width: Math.max(drawer.width, root.width * root.actionShare)
            height: parent.height
            // Only while uncovered: a closed row offers no hidden button.
            visible: root.position > 0
            activeFocusOnTab: visible
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                        || event.key === Qt.Key_Space) {
                    root.confirmDelete(false);
                    event.accepted = true;
                } else if (event.key === Qt.Key_Escape) {
                    root.close();
                    root.forceActiveFocus();
                    event.accepted = true;
                }
            }
            Accessible.role: Accessible.Button
            Accessible.ignored: !visible
            Accessible.name: qsTranslate("AppLocalizations", "Delete")
            Accessible.description: root.userName
            Accessible.onPressAction: root.confirmDelete(false)

            // Made only while uncovered: a long list makes a row per friend it shows.
            Loader {
                anchors.fill: parent
                active: root.position > 0
                sourceComponent: Item {
                    FilledDecoration {
                        x: 8
                        width: Math.max(0, parent.width - 16)
                        height: parent.height
                        theme: root.theme
                        radius: 16
                        color: root.theme.danger
                    }
                    Column {
                        anchors.centerIn: parent
                        spacing: 2
                        SvgIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            width: 20
                            height: 20
                            source: "qrc:/Hourlune/icons/trash.svg"
                            color: "white"
                        }
                        SmallText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            theme: root.theme
                            color: "white"
                            text: qsTranslate("AppLocalizations", "Delete")
                            Accessible.ignored: true
                        }
                    }
                }
            }
            TapHandler {
                enabled: root.position > 0
                onTapped: root.confirmDelete(false)
            }
            FocusRing {
                target: action
                theme: root.theme
                spread: -1
                targetRadius: 16
            }
        }
    }

    Item {
        id: slider
        x: -root.position * root.width
        width: root.width
        height: childrenRect.height

        DragHandler {
            id: drag
            target: null
            xAxis.enabled: true
            yAxis.enabled: false
            property real startPosition: 0
            enabled: !root.busy
            onActiveChanged: {
                if (active) {
                    slide.stop();
                    startPosition = root.position;
                    root.opened();
                    return;
                }
                if (root.position > root.dismissShare)
                    root.confirmDelete(true);
                else if (root.position > root.actionShare / 2)
                    root.open();
                else
                    root.close();
            }
            onTranslationChanged: {
                if (active && root.width > 0)
                    root.position = Math.max(0, Math.min(1, startPosition - translation.x / root.width));
            }
        }
    }
}
