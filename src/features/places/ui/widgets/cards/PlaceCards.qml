import QtQuick
import Hourlune

// The user's places, one card each, in the order of the places state. A card dragged up or down
// is lifted (up to 110 %) and dropped into a new place; the list reports the new index as
// counted before the card is taken out (one step down is its index + 2, one step up its
// index - 1). Cards are kept by place id, so a slid-open card stays open through a reorder.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: null
    property QtObject appBloc: null
    property QtObject settingsBloc: null

    readonly property var places: placesBloc ? placesBloc.places : []
    readonly property bool relative: settingsBloc ? settingsBloc.relativeTimezoneOffset : false
    // Set together on every app clock state, the direction first: a digit that starts to roll
    // must see the direction of this state.
    property string direction: "reverse"
    property date shownTime: appBloc ? appBloc.currentTime : new Date()
    property int rememberedOffset: 0
    property string openId: ""
    readonly property alias count: entries.count
    // Where Down from the last card goes (the "Add new place" button).
    property Item belowItem: null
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
    function entry(i) {
        return repeater.itemAt(i);
    }
    function wrapperFor(id) {
        for (let i = 0; i < repeater.count; ++i) {
            const e = repeater.itemAt(i);
            if (e && e.placeId === id)
                return e.wrapper;
        }
        return null;
    }
    function closeOpen() {
        openId = "";
    }
    function focusEntry(i) {
        const e = entry(i);
        if (e)
            e.wrapper.forceActiveFocus(Qt.TabFocusReason);
    }
    function step(i, delta) {
        const j = i + delta;
        if (j >= 0 && j < repeater.count)
            focusEntry(j);
        else if (j >= repeater.count && belowItem)
            belowItem.forceActiveFocus(Qt.TabFocusReason);
    }
    // One place up or down, as a drop one step away would: the index as the list reports it.
    function keyMove(i, delta) {
        if (dragFrom >= 0 || i + delta < 0 || i + delta >= repeater.count)
            return;
        closeOpen();
        const id = entries.get(i).placeId;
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
        const i = Math.min(refocusIndex, repeater.count - 1);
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

    // The list model follows the places by id: moved entries move, so their delegates (and
    // their slide state) stay.
    function sync() {
        const list = places || [];
        const wanted = list.map(p => p.id);
        for (let i = entries.count - 1; i >= 0; --i) {
            if (wanted.indexOf(entries.get(i).placeId) < 0)
                entries.remove(i);
        }
        for (let i = 0; i < list.length; ++i) {
            const p = list[i];
            let at = -1;
            for (let j = i; j < entries.count; ++j) {
                if (entries.get(j).placeId === p.id) {
                    at = j;
                    break;
                }
            }
            const row = {
                placeId: p.id,
                name: p.name || "",
                description: p.description || "",
                timezone: p.timezone || ""
            };
            if (at < 0) {
                entries.insert(i, row);
            } else {
                if (at !== i)
                    entries.move(at, i, 1);
                entries.set(i, row);
            }
        }
        if (refocusIndex >= 0)
            Qt.callLater(refocus);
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
        // down) passes the other's middle.
        const dragged = entry(dragFrom);
        const edge = dy < 0 ? dragged.y + dy : dragged.y + dy + dragged.height;
        let t = 0;
        for (let j = 0; j < repeater.count; ++j) {
            if (j === dragFrom)
                continue;
            const other = entry(j);
            if (other.y + other.height / 2 < edge)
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
        const id = entries.get(from).placeId;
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
        const h = entry(dragFrom) ? entry(dragFrom).height : 0;
        if (dragFrom < i && i <= dragTarget)
            return -h;
        if (dragTarget <= i && i < dragFrom)
            return h;
        return 0;
    }

    implicitWidth: 360
    implicitHeight: column.height
    height: column.height

    onPlacesChanged: sync()
    Component.onCompleted: {
        sync();
        onClock();
    }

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

    ListModel {
        id: entries
    }

    Column {
        id: column
        width: root.width

        Repeater {
            id: repeater
            model: entries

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
                    onKeyMove: delta => root.keyMove(entryItem.index, delta)
                    onRemovingFocused: root.refocusIndex = entryItem.index
                }
            }
        }
    }
}
