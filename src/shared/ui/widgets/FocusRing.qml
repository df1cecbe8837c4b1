import QtQuick
import Hourlune

// The theme's keyboard-focus ring drawn around `target` while it has active focus. Place it as a
// child (or sibling) of the focusable item; it takes no input and is not offered to screen readers.
Rectangle {
    id: ring

    property Item target: parent
    property QtObject theme: AppTheme
    // How far the ring sits outside the target's bounds.
    property real spread: 2
    property real targetRadius: theme.radius

    x: target ? target.mapToItem(parent, 0, 0).x - spread : 0
    y: target ? target.mapToItem(parent, 0, 0).y - spread : 0
    width: target ? target.width + 2 * spread : 0
    height: target ? target.height + 2 * spread : 0
    radius: targetRadius + spread
    visible: target !== null && target.activeFocus && target.visible
    color: "transparent"
    border.width: 2
    border.color: theme.primary
    enabled: false
    z: 1000
    Accessible.ignored: true
}
