import QtQuick
import Hourlune

// The shared focus ring for a control from elsewhere, made a child of the control (set `parent`)
// so that it follows the control wherever its layout puts it. It stays hidden when the control
// already draws a focus ring of its own.
FocusRing {
    id: ring

    property bool controlHasRing: false

    function hasRing(item, depth) {
        if (!item || depth > 3)
            return false;
        for (let i = 0; i < item.children.length; ++i) {
            const child = item.children[i];
            if (child !== ring && child.targetRadius !== undefined && child.spread !== undefined)
                return true;
            if (hasRing(child, depth + 1))
                return true;
        }
        return false;
    }

    target: parent
    visible: !controlHasRing && target !== null && target.activeFocus && target.visible
    Component.onCompleted: controlHasRing = hasRing(target, 0)
}
