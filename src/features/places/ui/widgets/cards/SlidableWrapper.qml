import QtQuick
import Hourlune

// A place card that slides toward its leading edge to reveal a delete action (30 % of the
// width); past 75 % a release deletes the place. A press that first moves up or down is handed
// to the list for reordering instead (`reorderStart`, `reorderMove`, `reorderEnd`).
Item {
    id: root

    property QtObject theme: AppTheme
    property var place: ({})
    property date time
    property bool relative: false
    property string direction: "reverse"
    property QtObject placesBloc: null
    property QtObject settingsBloc: null
    // The id of the card whose action is revealed in the list; others close.
    property string openId: ""

    // The card's shift, 0 or negative (leftward).
    property real offset: 0
    readonly property real fraction: width > 0 ? Math.max(0, -offset) / width : 0
    property real lastFraction: 0
    property real collapse: 1
    property bool dismissing: false
    readonly property real actionWidth: 0.3 * width
    readonly property bool isOpen: offset < 0
    readonly property alias card: card
    readonly property alias deleteAction: action

    signal opened
    signal reorderStart
    signal reorderMove(real dy)
    signal reorderEnd
    signal pressedCard

    function hapticsOn() {
        return settingsBloc ? settingsBloc.enabledHapticFeedback : true;
    }
    function close() {
        if (dismissing)
            return;
        settle.to = 0;
        settle.restart();
    }
    function open() {
        settle.to = -actionWidth;
        settle.restart();
        opened();
    }
    function remove() {
        if (placesBloc && place && place.id)
            placesBloc.deletePlace(place.id);
    }
    function dismiss() {
        dismissing = true;
        settle.stop();
        dismissal.start();
    }
    // The end of a slide: past 75 % deletes, past half the action opens, otherwise closes.
    function release() {
        if (fraction > 0.75)
            dismiss();
        else if (-offset >= actionWidth / 2)
            open();
        else
            close();
    }

    implicitWidth: 360
    implicitHeight: card.implicitHeight * collapse
    height: implicitHeight
    clip: true

    onOpenIdChanged: {
        if (isOpen && place && openId !== place.id)
            close();
    }
    // Crossing 0.3 either way plays a haptic; the last fraction is kept for the next comparison.
    onFractionChanged: {
        if ((lastFraction < 0.3) !== (fraction < 0.3) && hapticsOn()) {
            Haptics.lightImpact();
            Haptics.trackpadLevelChange();
        }
        lastFraction = fraction;
    }

    NumberAnimation {
        id: settle
        target: root
        property: "offset"
        duration: 150
        easing.type: Easing.OutCubic
    }
    SequentialAnimation {
        id: dismissal
        NumberAnimation {
            target: root
            property: "offset"
            to: -root.width
            duration: 100
        }
        NumberAnimation {
            target: root
            property: "collapse"
            to: 0
            duration: 100
        }
        ScriptAction {
            script: root.remove()
        }
    }

    PlaceCard {
        id: card
        x: root.offset
        width: root.width
        theme: root.theme
        place: root.place
        time: root.time
        relative: root.relative
        direction: root.direction
    }

    MouseArea {
        id: pointer
        x: root.offset
        width: root.width
        height: root.height
        property point pressPoint
        property real startOffset: 0
        // "", "slide" or "reorder": what this press turned into once it moved.
        property string mode: ""
        preventStealing: mode !== ""
        cursorShape: mode === "reorder" ? Qt.ClosedHandCursor : Qt.ArrowCursor
        onPressed: mouse => {
            const p = mapToItem(root, mouse.x, mouse.y);
            pressPoint = Qt.point(p.x, p.y);
            startOffset = root.offset;
            mode = "";
            root.pressedCard();
        }
        onPositionChanged: mouse => {
            const p = mapToItem(root, mouse.x, mouse.y);
            const dx = p.x - pressPoint.x;
            const dy = p.y - pressPoint.y;
            if (mode === "" && Math.abs(dx) + Math.abs(dy) >= 4) {
                mode = Math.abs(dx) > Math.abs(dy) ? "slide" : "reorder";
                if (mode === "reorder")
                    root.reorderStart();
                else
                    settle.stop();
            }
            if (mode === "slide" && !root.dismissing)
                root.offset = Math.max(-root.width, Math.min(0, startOffset + dx));
            else if (mode === "reorder")
                root.reorderMove(dy);
        }
        onReleased: finish()
        onCanceled: finish()
        onClicked: {
            if (mode === "" && root.isOpen)
                root.close();
        }
        function finish() {
            if (mode === "slide" && !root.dismissing)
                root.release();
            else if (mode === "reorder")
                root.reorderEnd();
            mode = "";
        }
    }

    // The action, drawer-style: it comes in from the trailing edge with the card.
    Rectangle {
        id: action
        x: root.width + root.offset
        width: Math.max(root.actionWidth, -root.offset)
        height: root.height
        color: root.theme.danger
        // Kept (clipped away) while closed so that the accessibility tree can still press it.

        Accessible.role: Accessible.Button
        Accessible.name: qsTranslate("AppLocalizations", "Delete") + " " + (root.place.name || "")
        Accessible.onPressAction: root.remove()

        Column {
            anchors.centerIn: parent
            spacing: 4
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
                text: qsTranslate("AppLocalizations", "Delete")
                color: "white"
                Accessible.ignored: true
            }
        }
        Tappable {
            anchors.fill: parent
            onTap: root.remove()
        }
    }
}
