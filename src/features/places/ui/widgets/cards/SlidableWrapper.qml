import QtQuick
import Hourlune

// A place card that slides toward its leading edge to reveal a delete action (30 % of the
// width); past 75 % a release deletes the place. A press that first moves up or down is handed
// to the list for reordering instead (`reorderStart`, `reorderMove`, `reorderEnd`).
//
// Keyboard: the card takes the focus (Tab). Delete or Backspace slides it open and moves the
// focus to the action, where Enter, Space or Delete deletes and Escape closes again. Up and Down
// step to the neighbouring cards (`keyStep`), Ctrl+Up and Ctrl+Down move the card (`keyMove`).
// Tab and Shift+Tab are the list's to give on (`keyTab`): its cards are made only while on
// screen, so the focus chain of the item tree does not follow their order; Tab from a card whose
// action is shown goes to the action first.
// The Menu key and Shift+F10 open the card's menu ("Copy time").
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
    // Opened and not yet closed again: the action is shown from the start of the slide.
    property bool actionWanted: false
    // Sent once: a double click on the action, or a key held down, deletes one place.
    property bool removing: false
    readonly property alias card: card
    readonly property alias deleteAction: action
    readonly property alias flashLayer: flashLayer
    readonly property alias focusRing: cardRing

    signal opened
    signal reorderStart
    signal reorderMove(real dy)
    signal reorderEnd
    signal pressedCard
    signal keyStep(int delta)
    signal keyMove(int delta)
    signal keyTab(bool forward)
    // The place is about to go while it (or its action) has the keyboard focus.
    signal removingFocused

    function hapticsOn() {
        return settingsBloc ? settingsBloc.enabledHapticFeedback : true;
    }
    function close() {
        if (dismissing)
            return;
        actionWanted = false;
        settle.to = 0;
        settle.restart();
    }
    function open() {
        actionWanted = true;
        settle.to = -actionWidth;
        settle.restart();
        opened();
    }
    // The keyboard's way to the same confirmation as a slide: open, with the focus on the action.
    function askToDelete() {
        if (dismissing || removing)
            return;
        open();
        action.forceActiveFocus();
    }
    function remove() {
        if (removing)
            return;
        removing = true;
        if (root.activeFocus || action.activeFocus)
            removingFocused();
        if (placesBloc && place && place.id)
            placesBloc.deletePlace(place.id);
    }
    function flash() {
        flashAnimation.restart();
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
    activeFocusOnTab: true

    Accessible.role: Accessible.ListItem
    Accessible.name: card.name
    Accessible.description: card.spokenDetails
    // For screen readers: the same confirmation as the Delete key.
    Accessible.onPressAction: askToDelete()

    function isTab(event) {
        return (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab)
            && (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) === 0;
    }
    function isBacktab(event) {
        return event.key === Qt.Key_Backtab || (event.modifiers & Qt.ShiftModifier) !== 0;
    }

    Keys.onPressed: event => {
        const ctrl = (event.modifiers & Qt.ControlModifier) !== 0;
        if (isTab(event)) {
            if (!isBacktab(event) && action.visible)
                return; // on to the action
            keyTab(!isBacktab(event));
        } else if (event.key === Qt.Key_Delete || event.key === Qt.Key_Backspace) {
            if (!event.isAutoRepeat)
                askToDelete();
        } else if (event.key === Qt.Key_Up || event.key === Qt.Key_Down) {
            const delta = event.key === Qt.Key_Up ? -1 : 1;
            if (ctrl)
                keyMove(delta);
            else
                keyStep(delta);
        } else if (event.key === Qt.Key_Escape && isOpen) {
            close();
        } else {
            card.openMenuFromKey(event); // the Menu key, Shift+F10
            return;
        }
        event.accepted = true;
    }

    // The list makes cards only while on screen: one scrolled away while it slides out still
    // deletes its place.
    Component.onDestruction: {
        if (dismissing && !removing)
            remove();
    }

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

        // Shown when the place was chosen again: here it is.
        Rectangle {
            id: flashLayer
            anchors.fill: parent
            color: root.theme.primary
            opacity: 0
            SequentialAnimation {
                id: flashAnimation
                loops: 2
                NumberAnimation {
                    target: flashLayer
                    property: "opacity"
                    to: 0.15
                    duration: 180
                    easing.type: Easing.OutQuad
                }
                NumberAnimation {
                    target: flashLayer
                    property: "opacity"
                    to: 0
                    duration: 260
                    easing.type: Easing.InQuad
                }
            }
        }
        FocusRing {
            id: cardRing
            target: card
            theme: root.theme
            // Inside the card: the list clips what lies outside it.
            spread: -3
            targetRadius: 10
            visible: root.activeFocus
        }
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
        // The last press moved the card: its click is no tap.
        property bool moved: false
        preventStealing: mode !== ""
        cursorShape: mode === "reorder" ? Qt.ClosedHandCursor : Qt.ArrowCursor
        // In window coordinates: a lifted card moves and grows under the pointer, so its own
        // coordinates would shift with it and the card would jump back and forth.
        onPressed: mouse => {
            const p = mapToItem(null, mouse.x, mouse.y);
            pressPoint = Qt.point(p.x, p.y);
            startOffset = root.offset;
            mode = "";
            moved = false;
            root.pressedCard();
        }
        onPositionChanged: mouse => {
            const p = mapToItem(null, mouse.x, mouse.y);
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
            if (!moved && root.isOpen)
                root.close();
        }
        function finish() {
            moved = mode !== "";
            if (mode === "slide" && !root.dismissing)
                root.release();
            else if (mode === "reorder")
                root.reorderEnd();
            mode = "";
        }
    }

    // The action, drawer-style: it comes in from the trailing edge with the card. Closed, it is
    // off the card: neither focusable nor offered to screen readers.
    Rectangle {
        id: action
        x: root.width + root.offset
        width: Math.max(root.actionWidth, -root.offset)
        height: root.height
        color: root.theme.danger
        visible: root.isOpen || root.actionWanted
        activeFocusOnTab: true

        Accessible.role: Accessible.Button
        Accessible.name: qsTranslate("AppLocalizations", "Delete") + " " + (root.place.name || "")
        Accessible.ignored: !visible
        Accessible.onPressAction: root.remove()

        Keys.onPressed: event => {
            if (root.isTab(event)) {
                if (root.isBacktab(event))
                    return; // back to its card
                root.keyTab(true);
            } else if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter
                    || event.key === Qt.Key_Space || event.key === Qt.Key_Delete) {
                if (!event.isAutoRepeat)
                    root.remove();
            } else if (event.key === Qt.Key_Escape) {
                root.close();
                root.forceActiveFocus();
            } else {
                return;
            }
            event.accepted = true;
        }
        // Focus gone elsewhere (not back to its card): the action closes like after a tap
        // outside.
        onActiveFocusChanged: {
            if (!activeFocus && !root.activeFocus && !root.removing)
                root.close();
        }
        FocusRing {
            target: action
            theme: root.theme
            spread: -4
            targetRadius: 6
            border.color: root.theme.background
        }

        Column {
            anchors.centerIn: parent
            spacing: 4
            SvgIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 20
                height: 20
                source: "qrc:/Hourlune/icons/trash.svg"
                // The background's colour reads on danger in every variant; white does not.
                color: root.theme.background
            }
            SmallText {
                anchors.horizontalCenter: parent.horizontalCenter
                theme: root.theme
                text: qsTranslate("AppLocalizations", "Delete")
                color: root.theme.background
                Accessible.ignored: true
            }
        }
        Tappable {
            anchors.fill: parent
            // The action itself is the Tab stop and takes the keys.
            focusable: false
            // After the click has been handled: the delete takes this card away.
            onTap: Qt.callLater(root.remove)
        }
    }
}
