import QtQuick
import Hourlune

// The user's places, one card each, in the order of the places state: a list view over
// PlacesListModel, so only the cards on screen exist and a new state changes single rows. A
// card dragged up or down is lifted (up to 110 %) and dropped into a new place; the list reports
// the new index as counted before the card is taken out (one step down is its index + 2, one
// step up its index - 1). Cards are kept by place id, so a slid-open card stays open through a
// reorder.
//
// Keyboard: Tab and Shift+Tab go from card to card (the next one is made and scrolled to if it
// is not on screen), from the last card to `belowItem` and from the first to the stop before
// `aboveItem`.
ListView {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: null
    property QtObject appBloc: null
    property QtObject settingsBloc: null

    readonly property alias places: placesModel
    readonly property bool relative: settingsBloc ? settingsBloc.relativeTimezoneOffset : false
    // Set together on every app clock state, the direction first: a digit that starts to roll
    // must see the direction of this state.
    property string direction: "reverse"
    property date shownTime: appBloc ? appBloc.currentTime : new Date()
    property int rememberedOffset: 0
    property string openId: ""
    // Where Down and Tab from the last card go (the "Add new place" button).
    property Item belowItem: null
    // Shift+Tab from the first card goes to the stop before this item.
    property Item aboveItem: null
    // The card to focus once the focused card that is being deleted has gone.
    property int refocusIndex: -1

    // A card moved by the keyboard, to be scrolled into view.
    signal moved(Item item)

    // Reordering: the dragged entry, where it would land (among the others) and how far it moved.
    property int dragFrom: -1
    property int dragTarget: -1
    property real dragDy: 0
    property real lift: 0

    function hapticsOn() {
        return settingsBloc ? settingsBloc.enabledHapticFeedback : true;
    }
    // The entry of a row while it is made (on screen), else null.
    function entry(i) {
        return itemAtIndex(i);
    }
    function wrapperFor(id) {
        const e = entry(placesModel.indexOf(id));
        return e ? e.wrapper : null;
    }
    // Makes the row's card (scrolled into the list) and returns its wrapper.
    function reveal(i) {
        if (i < 0 || i >= count)
            return null;
        if (!entry(i))
            positionViewAtIndex(i, ListView.Contain);
        const e = entry(i);
        return e ? e.wrapper : null;
    }
    function closeOpen() {
        openId = "";
    }
    function focusEntry(i) {
        const w = reveal(i);
        if (w)
            w.forceActiveFocus(Qt.TabFocusReason);
    }
    function step(i, delta) {
        const j = i + delta;
        if (j >= 0 && j < count)
            focusEntry(j);
        else if (j >= count && belowItem)
            belowItem.forceActiveFocus(Qt.TabFocusReason);
    }
    function tab(i, forward) {
        if (forward || i > 0) {
            step(i, forward ? 1 : -1);
            return;
        }
        const before = aboveItem ? aboveItem.nextItemInFocusChain(false) : null;
        if (before)
            before.forceActiveFocus(Qt.BacktabFocusReason);
    }
    // One place up or down, as a drop one step away would: the index as the list reports it.
    function keyMove(i, delta) {
        if (dragFrom >= 0 || i + delta < 0 || i + delta >= count)
            return;
        closeOpen();
        const id = placesModel.placeIdAt(i);
        if (placesBloc)
            placesBloc.movePlace(id, delta < 0 ? i - 1 : i + 2);
        if (hapticsOn())
            Haptics.selectionClick();
        const w = wrapperFor(id);
        if (w)
            Qt.callLater(() => root.moved(w));
    }
    function refocus() {
        if (refocusIndex < 0)
            return;
        const i = Math.min(refocusIndex, count - 1);
        refocusIndex = -1;
        if (i >= 0)
            focusEntry(i);
        else if (belowItem)
            belowItem.forceActiveFocus(Qt.TabFocusReason);
    }

    function onClock() {
        if (!appBloc)
            return;
        const s = Math.trunc(appBloc.offsetSeconds);
        direction = rememberedOffset < s ? "forward" : "reverse";
        shownTime = appBloc.currentTime;
        Qt.callLater(() => root.rememberedOffset = s);
    }

    function startReorder(i) {
        closeOpen();
        dragFrom = i;
        dragTarget = i;
        dragDy = 0;
        liftAnimation.to = 1;
        liftAnimation.restart();
        if (hapticsOn())
            Haptics.selectionClick();
    }
    function moveReorder(dy) {
        if (dragFrom < 0)
            return;
        dragDy = dy;
        // A card passes another when its leading edge (the top going up, the bottom going
        // down) passes the other's middle. The list does not scroll during a drag: a card that
        // is not made lies wholly above the screen (before the dragged one) or below it.
        const dragged = entry(dragFrom);
        if (!dragged)
            return;
        const edge = dy < 0 ? dragged.y + dy : dragged.y + dy + dragged.height;
        let t = 0;
        for (let j = 0; j < count; ++j) {
            if (j === dragFrom)
                continue;
            const other = entry(j);
            if (other ? other.y + other.height / 2 < edge : j < dragFrom)
                ++t;
        }
        dragTarget = t;
    }
    // The index as the list reports it: counted in the list before the card is taken out.
    function reportedIndex(from, target) {
        return target <= from ? target : target + 1;
    }
    function endReorder() {
        if (dragFrom < 0)
            return;
        const from = dragFrom;
        const newIndex = reportedIndex(from, dragTarget);
        const id = placesModel.placeIdAt(from);
        dragFrom = -1;
        dragTarget = -1;
        dragDy = 0;
        lift = 0;
        liftAnimation.stop();
        if (placesBloc)
            placesBloc.movePlace(id, newIndex);
        if (hapticsOn())
            Haptics.selectionClick();
    }
    function shiftFor(i) {
        if (dragFrom < 0 || i === dragFrom)
            return 0;
        const dragged = entry(dragFrom);
        const h = dragged ? dragged.height : 0;
        if (dragFrom < i && i <= dragTarget)
            return -h;
        if (dragTarget <= i && i < dragFrom)
            return h;
        return 0;
    }

    implicitWidth: 360
    model: PlacesListModel {
        id: placesModel
        placesBloc: root.placesBloc
        // The cards follow at once: what runs next (the keyboard, a reveal) finds them in place.
        onRowsApplied: root.forceLayout()
    }
    // Cards exist only while on screen or near it: made as they scroll in and gone as they
    // leave. The margin keeps the cards a pull of the header pushes down: a card let go would
    // change the list's estimate of its height, which takes the pull back mid-drag. Nobody pulls
    // before the first frame is shown, so the cards of the margin are made after it.
    property bool _framed: false
    cacheBuffer: _framed ? 320 : 0
    Connections {
        target: root.Window.window
        enabled: !root._framed
        function onFrameSwapped() {
            root._framed = true;
        }
    }
    // No current item: the view would hand the focus to it on every change of the rows. The
    // cards take the keys themselves.
    currentIndex: -1
    keyNavigationEnabled: false
    highlightFollowsCurrentItem: false
    boundsBehavior: Flickable.DragAndOvershootBounds
    // Always scrollable, so the header can be pulled even when the list is short.
    flickableDirection: Flickable.VerticalFlick
    clip: true
    Accessible.role: Accessible.List
    Accessible.name: qsTranslate("AppLocalizations", "Places")

    onCountChanged: {
        if (refocusIndex >= 0)
            Qt.callLater(refocus);
    }
    Component.onCompleted: onClock()

    Connections {
        target: root.appBloc
        function onStateChanged() {
            root.onClock();
        }
    }

    NumberAnimation {
        id: liftAnimation
        target: root
        property: "lift"
        from: 0
        duration: 150
    }

    delegate: Item {
        id: entryItem

        required property int index
        required property string placeId
        required property string name
        required property string description
        required property string timezone
        readonly property bool dragged: root.dragFrom === index
        readonly property alias wrapper: wrapper
        property real shift: root.shiftFor(index)

        width: root.width
        height: wrapper.height
        z: dragged ? 10 : 0
        // easeInOut of the lift: at most 110 %.
        scale: dragged ? 1 + 0.1 * (root.lift < 0.5 ? 2 * root.lift * root.lift
                                                     : 1 - Math.pow(-2 * root.lift + 2, 2) / 2)
                       : 1
        transform: Translate {
            y: entryItem.dragged ? root.dragDy : entryItem.shift
        }
        Behavior on shift {
            enabled: root.dragFrom >= 0
            NumberAnimation { duration: 150; easing.type: Easing.OutCubic }
        }

        // The lifted card's backdrop: opaque, so the cards it passes never show through.
        Rectangle {
            anchors.fill: parent
            visible: entryItem.dragged
            color: Qt.rgba(root.theme.background.r, root.theme.background.g,
                           root.theme.background.b, 1)
            border.color: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                  root.theme.primary.b, 0.2)
            radius: 8
        }

        SlidableWrapper {
            id: wrapper
            width: parent.width
            theme: root.theme
            place: ({
                    id: entryItem.placeId,
                    name: entryItem.name,
                    description: entryItem.description,
                    timezone: entryItem.timezone
                })
            time: root.shownTime
            relative: root.relative
            direction: root.direction
            placesBloc: root.placesBloc
            settingsBloc: root.settingsBloc
            openId: root.openId
            onOpened: root.openId = entryItem.placeId
            onPressedCard: {
                if (root.openId !== entryItem.placeId)
                    root.closeOpen();
            }
            onReorderStart: root.startReorder(entryItem.index)
            onReorderMove: dy => root.moveReorder(dy)
            onReorderEnd: root.endReorder()
            onKeyStep: delta => root.step(entryItem.index, delta)
            onKeyTab: forward => root.tab(entryItem.index, forward)
            onKeyMove: delta => root.keyMove(entryItem.index, delta)
            onRemovingFocused: root.refocusIndex = entryItem.index
        }
    }
}
