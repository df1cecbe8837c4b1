import QtQuick
import Hourlune

// The time dial: the top of a large disc with ticks behind the bottom edge, turned by dragging
// sideways. Every 0.1 radian crossed reports -step / 10 through `change` (dragging right gives
// negative values) with a haptic tick. `value` is the offset in force in the same units; see
// TimescrollerDial for how the dial takes it up. The child sits on the dial, centred, 30 below
// the top.
//
// Keyboard (once focused with Tab): Right/Up one step later, Left/Down one step earlier, Page Up
// and Page Down an hour (four steps), Home back to now. Wheel: one notch (or a touchpad swipe of
// the same length) is one step, up or a swipe to the left later; the list behind does not
// scroll. Every such step is reported and ticks like a step of a drag.
Item {
    id: root

    property QtObject theme: AppTheme
    property real value: 0
    default property alias child: childSlot.data
    readonly property alias controller: controller
    readonly property alias disc: disc

    // Steps of one hour (4 x 15 minutes) for Page Up / Page Down.
    readonly property int pageSteps: 4
    property real _wheelRest: 0

    signal change(real value)

    activeFocusOnTab: visible && enabled
    Accessible.role: Accessible.Dial
    Accessible.focusable: true

    Keys.onPressed: event => {
        if (event.modifiers & (Qt.ControlModifier | Qt.AltModifier | Qt.MetaModifier))
            return;
        switch (event.key) {
        case Qt.Key_Right:
        case Qt.Key_Up:
            controller.stepBy(1);
            break;
        case Qt.Key_Left:
        case Qt.Key_Down:
            controller.stepBy(-1);
            break;
        case Qt.Key_PageUp:
            controller.stepBy(root.pageSteps);
            break;
        case Qt.Key_PageDown:
            controller.stepBy(-root.pageSteps);
            break;
        case Qt.Key_Home:
            controller.reset();
            break;
        default:
            return;
        }
        event.accepted = true;
    }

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
        turn: controller.rotation * 180 / Math.PI
        shownSize: Qt.size(root.width, root.height)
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
        // 120 eighths of a degree are one notch. Vertical: up is later; horizontal: a swipe to
        // the left (the dial's top moving left, as in a drag to the left) is later.
        onWheel: wheel => {
            wheel.accepted = true;
            const d = wheel.angleDelta;
            const delta = Math.abs(d.y) >= Math.abs(d.x) ? d.y : -d.x;
            root._wheelRest += delta;
            const steps = root._wheelRest > 0 ? Math.floor(root._wheelRest / 120)
                                              : Math.ceil(root._wheelRest / 120);
            if (steps === 0)
                return;
            root._wheelRest -= steps * 120;
            controller.stepBy(steps);
        }
    }

    FocusRing {
        target: root
        theme: root.theme
        spread: -2
        targetRadius: root.theme.radius
        // The disc is the primary colour: the ring must differ from it.
        border.color: root.theme.foreground
    }
}
