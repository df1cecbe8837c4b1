import QtQuick
import QtQuick.Controls
import Hourlune

// The world clock: a scrolling list under a pinned header, with the time dial over the bottom
// edge. Everything shown comes from the three state containers given.
//
// Keyboard: Tab and Shift+Tab go through the header (Enter opens "Set my place"), the cards, "Add new place",
// "Copy all times" and the dial's reset button; Enter and Space press the focused button. A focused card takes
// Delete, Up/Down and Ctrl+Up/Down (see SlidableWrapper). The focused item is kept in view,
// clear of the header and the dial.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: null
    property QtObject appBloc: null
    property QtObject settingsBloc: null
    // Opens the place search for a purpose ("add" a card, or set the user's own place:
    // "home") and returns its sheet; the screen gives AppRouter's modal.
    property var openSearch: null
    // The sheet of the last search opened: while it is open, no second one is opened (the second
    // click of a double click).
    property var searchSheet: null

    // The list is the scrolling view: its content starts at `originY` (the header's room).
    readonly property alias scroll: cards
    readonly property alias header: header
    readonly property alias cards: cards
    readonly property alias dial: dial
    readonly property Item addButton: cards.footerItem ? cards.footerItem.button : null
    readonly property Item copyAllButton: cards.footerItem ? cards.footerItem.copyAllButton : null

    // The text "Copy all times" puts on the clipboard.
    function allTimesText() {
        const moment = appBloc ? appBloc.currentTime : new Date();
        return Offsets.timeLines(placesBloc ? placesBloc.places : [], moment);
    }
    function copyAllTimes() {
        Clipboard.setText(allTimesText());
        copiedFeedback.restart();
    }
    Timer {
        id: copiedFeedback
        interval: 1500
    }
    readonly property alias scrollBar: scrollBar
    // The pinned header's height and the dial's: what covers the list at the top and bottom.
    readonly property real pinnedHeight: 65
    readonly property real dialHeight: dial.height

    function requestSearch(purpose) {
        if (searchSheet && !searchSheet.closing)
            return;
        const focused = root.Window.activeFocusItem;
        const sheet = openSearch ? openSearch(purpose || "add") : null;
        searchSheet = sheet && typeof sheet === "object" ? sheet : null;
        // Opened from the keyboard here: once the sheet has gone, the focus comes back to
        // where it was, unless a control took it meanwhile (it is left on a mere container).
        if (searchSheet && searchSheet.completed && focused && contains(root, focused)) {
            searchSheet.completed.connect(() => Qt.callLater(() => {
                const now = root.Window.activeFocusItem;
                if (focused && focused.visible && (!now || !now.activeFocusOnTab))
                    focused.forceActiveFocus(Qt.OtherFocusReason);
            }));
        }
    }

    function contains(ancestor, item) {
        for (let p = item; p; p = p.parent) {
            if (p === ancestor)
                return true;
        }
        return false;
    }
    // Scrolls so that `item` (inside the list) lies between the header and the dial.
    property bool adjusting: false
    function keepInView(item) {
        if (!item || !contains(cards.contentItem, item))
            return;
        const top = item.mapToItem(cards.contentItem, 0, 0).y;
        const bottom = top + item.height;
        let y = cards.contentY;
        if (bottom - y > cards.height - dialHeight)
            y = bottom - (cards.height - dialHeight);
        if (top - y < pinnedHeight)
            y = top - pinnedHeight;
        y = Math.max(cards.originY,
                     Math.min(y, cards.originY + cards.contentHeight - cards.height));
        if (y === cards.contentY)
            return;
        adjusting = true;
        cards.contentY = y;
        adjusting = false;
    }
    // The place chosen again in the search: scroll to its card and flash it.
    function reveal(id) {
        const wrapper = cards.reveal(cards.places.indexOf(id));
        if (!wrapper)
            return;
        keepInView(wrapper);
        wrapper.flash();
    }

    implicitWidth: 360
    implicitHeight: 640

    Connections {
        target: root.Window.window
        function onActiveFocusItemChanged() {
            root.keepInView(root.Window.activeFocusItem);
        }
    }
    Connections {
        target: root.placesBloc
        ignoreUnknownSignals: true
        function onAlreadyListed(id) {
            root.reveal(id);
        }
    }

    // First in the tree for the keyboard order; drawn above the list.
    PlaceHeader {
        id: header
        objectName: "placeHeader"
        z: 1
        width: parent.width
        // 80 expanded, pinned at 65, longer while pulled down.
        height: Math.max(root.pinnedHeight, 80 - (cards.contentY - cards.originY))
        theme: root.theme
        placesBloc: root.placesBloc
        appBloc: root.appBloc
        backdrop: cards
        onSetPlaceRequested: root.requestSearch("home")
    }

    // Before the list in the focus chain: Tab from the header comes here and goes on to the
    // first card (the list's cards are not in the item tree in their order).
    Item {
        id: beforeList
        width: 1
        height: 1
        activeFocusOnTab: true
        Accessible.ignored: true
        onActiveFocusChanged: {
            if (!activeFocus)
                return;
            if (cards.count > 0)
                cards.focusEntry(0);
            else if (root.addButton)
                root.addButton.forceActiveFocus(Qt.TabFocusReason);
        }
    }

    // The list scrolls under the header and the dial; its header is the room of the expanded
    // page header, its footer holds "Add new place".
    PlaceCards {
        id: cards
        anchors.fill: parent
        theme: root.theme
        placesBloc: root.placesBloc
        appBloc: root.appBloc
        settingsBloc: root.settingsBloc
        belowItem: root.addButton
        aboveItem: beforeList
        onMoved: item => root.keepInView(item)
        onContentYChanged: {
            if (!root.adjusting)
                cards.closeOpen();
        }

        // Between the header and the dial, thin and not draggable: it sits in the cards' right
        // padding and covers no control. Shown only while there is more than one screen of
        // content and no card has its action open.
        ScrollBar.vertical: ScrollBar {
            id: scrollBar
            parent: root
            x: root.width - width
            y: root.header.height
            height: root.height - root.header.height - root.dialHeight
            interactive: false
            policy: cards.contentHeight > cards.height && cards.openId === "" && cards.dragFrom < 0
                    ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            Accessible.name: qsTranslate("AppLocalizations", "Places")
            Accessible.ignored: !visible
        }

        header: Item {
            width: 1
            height: 80 // the header's room
        }
        footer: Item {
            readonly property alias button: addButton
            readonly property alias copyAllButton: copyAll
            width: cards.width
            // Under the buttons, room for the last card to scroll clear of the dial.
            height: addButton.height + 16 + (copyAllRow.visible ? copyAllRow.height : 0) + 100
            PlaceholderButton {
                id: addButton
                objectName: "addPlace"
                x: 8
                y: 8
                width: parent.width - 16
                theme: root.theme
                text: qsTranslate("AppLocalizations", "Add new place")
                activeFocusOnTab: true
                onTap: root.requestSearch()
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: tap()
                Keys.onUpPressed: event => {
                    if (cards.count > 0)
                        cards.focusEntry(cards.count - 1);
                }
                // The cards are not in the item tree in their order: Tab and Shift+Tab are
                // given on by hand.
                Keys.onPressed: event => {
                    if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
                            || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) !== 0)
                        return;
                    const back = event.key === Qt.Key_Backtab
                               || (event.modifiers & Qt.ShiftModifier) !== 0;
                    let next = null;
                    if (!back)
                        next = copyAllRow.visible ? copyAll : afterList.nextItemInFocusChain(true);
                    else if (cards.count > 0)
                        next = cards.reveal(cards.count - 1);
                    else
                        next = beforeList.nextItemInFocusChain(false);
                    if (next) {
                        next.forceActiveFocus(back ? Qt.BacktabFocusReason : Qt.TabFocusReason);
                        event.accepted = true;
                    }
                }
            }
            // Every listed place's time at the dial's moment, one line each, ready for a chat.
            Item {
                id: copyAllRow
                y: addButton.y + addButton.height + 8
                width: parent.width
                height: copyAll.height + 8
                visible: cards.count > 0
                // The last place went while the button had the focus: "Add new place" takes it.
                onVisibleChanged: {
                    if (!visible && copyAll.activeFocus)
                        addButton.forceActiveFocus();
                }
                AppButton {
                    id: copyAll
                    objectName: "copyAllTimes"
                    anchors.horizontalCenter: parent.horizontalCenter
                    theme: root.theme
                    size: "small"
                    kind: "rounded"
                    color: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                   root.theme.primary.b, 0.1)
                    textColor: root.theme.foreground
                    text: copiedFeedback.running ? qsTranslate("AppLocalizations", "Copied")
                                                 : qsTranslate("AppLocalizations", "Copy all times")
                    activeFocusOnTab: parent.visible
                    onTap: root.copyAllTimes()
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTranslate("AppLocalizations", "Copy all times")
                    Accessible.ignored: !parent.visible
                    // Tab goes on past the list, Shift+Tab back to "Add new place".
                    Keys.onPressed: event => {
                        if (event.key !== Qt.Key_Tab && event.key !== Qt.Key_Backtab
                                || (event.modifiers & (Qt.ControlModifier | Qt.AltModifier)) !== 0)
                            return;
                        const back = event.key === Qt.Key_Backtab
                                   || (event.modifiers & Qt.ShiftModifier) !== 0;
                        const next = back ? addButton : afterList.nextItemInFocusChain(true);
                        if (next) {
                            next.forceActiveFocus(back ? Qt.BacktabFocusReason : Qt.TabFocusReason);
                            event.accepted = true;
                        }
                    }
                }
            }
        }
    }

    // After the list in the focus chain: Shift+Tab from the dial comes here and goes on to
    // "Copy all times" (or "Add new place" when there is no place).
    Item {
        id: afterList
        width: 1
        height: 1
        activeFocusOnTab: true
        Accessible.ignored: true
        onActiveFocusChanged: {
            if (!activeFocus)
                return;
            if (root.copyAllButton && root.copyAllButton.parent.visible)
                root.copyAllButton.forceActiveFocus(Qt.BacktabFocusReason);
            else if (root.addButton)
                root.addButton.forceActiveFocus(Qt.BacktabFocusReason);
        }
    }

    TimeScrollerWrapper {
        id: dial
        z: 1
        anchors.bottom: parent.bottom
        width: parent.width
        theme: root.theme
        appBloc: root.appBloc
    }

    // A press anywhere outside the open card closes its action (and goes on to what was hit).
    MouseArea {
        anchors.fill: parent
        enabled: cards.openId !== ""
        z: 100
        onPressed: mouse => {
            const open = cards.wrapperFor(cards.openId);
            if (open) {
                const p = mapToItem(open, mouse.x, mouse.y);
                if (!open.contains(p))
                    cards.closeOpen();
            }
            mouse.accepted = false;
        }
    }
}
