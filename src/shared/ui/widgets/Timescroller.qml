import QtQuick
import Hourlune

// The time dial: the top of a large disc with ticks behind the bottom edge, turned by dragging
// sideways. Every 0.1 radian crossed reports -step / 10 through `change` (dragging right gives
// negative values) with a haptic tick. `value` is the offset in force in the same units; see
// TimescrollerDial for how the dial takes it up. The child sits on the dial, centred, 30 below
// the top.
Item {
    id: root

    property QtObject theme: AppTheme
    property real value: 0
    default property alias child: childSlot.data
    readonly property alias controller: controller
    readonly property alias disc: disc

    signal change(real value)

    function tint(a) {
        return Qt.rgba(theme.background.r, theme.background.g, theme.background.b, a);
    }

    implicitWidth: 360
    implicitHeight: 100
    height: 100
    clip: true

    TimescrollerController {
        id: controller
        value: root.value
        onStepped: value => {
            Haptics.selectionClick();
            Haptics.trackpadAlignment();
            root.change(value);
        }
    }

    CirclePainter {
        id: disc
        x: root.width / 2 - radius
        y: 0
        rotation: controller.rotation * 180 / Math.PI
        color: root.theme.primary
        tickColors: [root.tint(0.4), root.tint(0.1), root.tint(0.1), root.tint(0.1),
            root.tint(0.1), root.tint(0.1)]
    }

    Row {
        id: childSlot
        anchors.horizontalCenter: parent.horizontalCenter
        y: 30
    }
    // Above the child: a drag that starts on the child (the reset button) still turns the dial;
    // a press that ends where it began is a click and goes on to the child.
    MouseArea {
        id: pointer
        anchors.fill: parent
        preventStealing: true
        propagateComposedEvents: true
        hoverEnabled: true
        property point pressPoint
        readonly property bool overChild: {
            const p = mapToItem(childSlot, mouseX, mouseY);
            return containsMouse && childSlot.contains(p);
        }
        cursorShape: controller.isPressed ? Qt.ClosedHandCursor
                                          : (overChild ? Qt.PointingHandCursor : Qt.OpenHandCursor)
        onPressed: mouse => {
            pressPoint = Qt.point(mouse.x, mouse.y);
            controller.isPressed = true;
            controller.dragStart(mouse.x, width);
        }
        onPositionChanged: mouse => {
            if (pressed)
                controller.dragUpdate(mouse.x, width);
        }
        onReleased: {
            controller.isPressed = false;
            controller.dragEnd();
        }
        onCanceled: {
            controller.isPressed = false;
            controller.dragEnd();
        }
        onClicked: mouse => {
            const moved = Math.abs(mouse.x - pressPoint.x) + Math.abs(mouse.y - pressPoint.y);
            mouse.accepted = moved >= Qt.styleHints.startDragDistance;
        }
    }
}
