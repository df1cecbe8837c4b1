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

    readonly property alias scroll: scroll
    readonly property alias header: header
    readonly property alias cards: cards
    readonly property alias dial: dial
    readonly property alias addButton: addButton
    readonly property alias copyAllButton: copyAll

    // The text "Copy all times" puts on the clipboard.
    function allTimesText() {
        const moment = appBloc ? appBloc.currentTime : new Date();
        return Offsets.timeLines(placesBloc ? placesBloc.places : [], moment);
    }
    function copyAllTimes() {
        Clipboard.setText(allTimesText());
        copiedFeedback.restart();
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
        if (!item || !contains(content, item))
            return;
        const top = item.mapToItem(content, 0, 0).y;
        const bottom = top + item.height;
        let y = scroll.contentY;
        if (bottom - y > scroll.height - dialHeight)
            y = bottom - (scroll.height - dialHeight);
        if (top - y < pinnedHeight)
            y = top - pinnedHeight;
        y = Math.max(0, Math.min(y, scroll.contentHeight - scroll.height));
        if (y === scroll.contentY)
            return;
        adjusting = true;
        scroll.contentY = y;
        adjusting = false;
    }
    // The place chosen again in the search: scroll to its card and flash it.
    function reveal(id) {
        const wrapper = cards.wrapperFor(id);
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
        height: Math.max(root.pinnedHeight, 80 - scroll.contentY)
        theme: root.theme
        placesBloc: root.placesBloc
        appBloc: root.appBloc
        backdrop: scroll
        onSetPlaceRequested: root.requestSearch("home")
    }

    Flickable {
        id: scroll
        anchors.fill: parent
        // Always scrollable, so the header can be pulled even when the list is short.
        contentHeight: Math.max(height + 1, content.height)
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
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
            y: header.height
            height: root.height - header.height - root.dialHeight
            interactive: false
            policy: content.height > scroll.height && cards.openId === "" && cards.dragFrom < 0
                    ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
            Accessible.name: qsTranslate("AppLocalizations", "Places")
            Accessible.ignored: !visible
        }

        Column {
            id: content
            width: scroll.width

            Item {
                width: 1
                height: 80 // the header's room
            }
            PlaceCards {
                id: cards
                width: parent.width
                theme: root.theme
                placesBloc: root.placesBloc
                appBloc: root.appBloc
                settingsBloc: root.settingsBloc
                belowItem: addButton
                onMoved: item => root.keepInView(item)
            }
            Item {
                width: parent.width
                height: addButton.height + 16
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
                }
            }
            // Every listed place's time at the dial's moment, one line each, ready for a chat.
            Item {
                width: parent.width
                height: copyAll.height + 8
                visible: root.placesBloc !== null && root.placesBloc.places.length > 0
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
                    Timer {
                        id: copiedFeedback
                        interval: 1500
                    }
                }
            }
            Item {
                width: 1
                height: 100 // the last card scrolls clear of the dial
            }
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
