import QtQuick
import Hourlune

// The theme's focus ring drawn around `target` while it has the active focus and the person is
// using the keyboard (a click gives focus without a ring). Place it as a child (or sibling) of
// the focusable item; it takes no input and is not offered to screen readers. A negative
// `spread` draws it inside the target, for items in a clipped parent.
Rectangle {
    id: ring

    property Item target: parent
    property QtObject theme: AppTheme
    // How far the ring sits outside the target's bounds.
    property real spread: 2
    property real targetRadius: theme.radius
    // Shows the ring for any active focus, a click's too (text fields).
    property bool always: false
    // A thin line just inside the ring in a second colour: the ring stays visible on a surface
    // of its own colour (a button on the primary-coloured dial).
    property color innerColor: theme.background
    // Read on its own, at once: the modality watches keys only from its first use, and a
    // condition that stopped early would make it only after the first Tab had gone by.
    readonly property bool keyboard: InputModality.keyboard
    readonly property bool shown: target !== null && target.activeFocus && target.visible
                                  && (always || keyboard)

    x: target ? target.mapToItem(parent, 0, 0).x - spread : 0
    y: target ? target.mapToItem(parent, 0, 0).y - spread : 0
    width: target ? target.width + 2 * spread : 0
    height: target ? target.height + 2 * spread : 0
    radius: Math.max(0, targetRadius + spread)
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: theme.primary
    antialiasing: true
    enabled: false
    z: 1000
    Accessible.ignored: true

    Rectangle {
        anchors.fill: parent
        anchors.margins: ring.border.width
        radius: Math.max(0, ring.radius - ring.border.width)
        color: "transparent"
        border.width: 1
        border.color: ring.innerColor
        antialiasing: true
    }
}
