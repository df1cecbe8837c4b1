import QtQuick
import QtTest
import Hourlune

// The very first key of a run already counts as keyboard use: a ring made before anything had
// the focus shows for the first Tab (it used to wait for a second key).
Item {
    id: top
    width: 200
    height: 100

    Rectangle {
        id: first
        width: 60
        height: 30
        activeFocusOnTab: true
        FocusRing {
            id: ring
            target: first
        }
    }

    TestCase {
        name: "FocusRingFirstKey"
        when: windowShown

        function test_firstTabShowsTheRing() {
            top.forceActiveFocus();
            verify(!ring.shown);
            keyClick(Qt.Key_Tab);
            verify(first.activeFocus);
            verify(ring.shown);
            verify(ring.visible);
        }
    }
}
