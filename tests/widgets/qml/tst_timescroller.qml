import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "Timescroller"
    when: windowShown
    width: 400
    height: 200
    visible: true

    property var reports: []

    Timescroller {
        id: dial
        width: 400
        value: 0
        onChange: v => {
            testCase.reports.push(v);
            // The caller turns every report into the offset in force.
            dial.value = v;
        }
    }

    // A dial over a list that scrolls: the wheel over the dial must turn the dial only.
    Flickable {
        id: behind
        y: 200
        width: 400
        height: 100
        contentHeight: 1000
        property var got: []
        Timescroller {
            id: wheelDial
            width: 400
            y: 0
            onChange: v => {
                behind.got.push(v);
                wheelDial.value = v;
            }
        }
    }

    Component {
        id: freshDial
        Timescroller {
            width: 400
        }
    }

    function init() {
        reports = [];
        Haptics.enabled = true;
        hapticsRecorder.clear();
        dial.value = 0;
        wheelDial.value = 0;
        behind.got = [];
        behind.contentY = 0;
    }

    function drag(item, xs) {
        mousePress(item, xs[0], 50);
        for (let i = 1; i < xs.length; ++i)
            mouseMove(item, xs[i], 50);
        mouseRelease(item, xs[xs.length - 1], 50);
    }
    function near(list, expected) {
        compare(list.length, expected.length, JSON.stringify(list));
        for (let i = 0; i < list.length; ++i)
            fuzzyCompare(list[i], expected[i], 1e-9);
    }

    function test_fullWidthDragIsTenSteps() {
        const xs = [0];
        for (let x = 10; x <= 400; x += 10)
            xs.push(x);
        drag(dial, xs);
        near(reports, [-0.1, -0.2, -0.3, -0.4, -0.5, -0.6, -0.7, -0.8, -0.9, -1.0]);
        compare(hapticsRecorder.events.length, 20);
        compare(hapticsRecorder.events.slice(0, 2), ["selectionClick", "trackpadAlignment"]);
    }

    function test_drags_data() {
        return [
            { tag: "inside one step", xs: [200, 208, 232, 201], reports: [] },
            { tag: "crossing zero to the left", xs: [200, 204, 196], reports: [0.1] },
            { tag: "three steps in one move", xs: [0, 140], reports: [-0.3] },
            { tag: "to the left", xs: [300, 250, 200], reports: [0.2, 0.3] }
        ];
    }
    function test_drags(data) {
        drag(dial, data.xs);
        near(reports, data.reports);
        compare(hapticsRecorder.events.length, 2 * data.reports.length);
    }

    function test_silentWithHapticsOff() {
        Haptics.enabled = false;
        drag(dial, [0, 100]);
        near(reports, [-0.2]);
        compare(hapticsRecorder.events, []);
    }

    function test_reportsContinueAfterAReset() {
        drag(dial, [0, 200]);
        near(reports, [-0.5]);
        dial.value = 0; // the reset button
        drag(dial, [200, 244]);
        near(reports, [-0.5, -0.1]);
    }

    function test_newDialContinuesFromTheOffsetInForce() {
        const made = createTemporaryObject(freshDial, testCase, { y: 100, value: -0.3 });
        compare(made.controller.lastStep, 3);
        compare(made.controller.rotation, made.controller.position); // no spring on creation
        const got = [];
        made.change.connect(v => got.push(v));
        drag(made, [200, 244]);
        near(got, [-0.4]);
    }

    function test_springFollowsAndTicksAreNotRepainted() {
        tryVerify(() => dial.disc.paintCount > 0);
        wait(50);
        const painted = dial.disc.paintCount;
        drag(dial, [0, 80, 160, 240]);
        tryCompare(dial.controller, "animating", false, 3000);
        fuzzyCompare(dial.controller.rotation, dial.controller.position, 1e-3);
        fuzzyCompare(dial.disc.turn, dial.controller.position * 180 / Math.PI, 0.1);
        compare(dial.disc.paintCount, painted);
    }

    function test_cursors() {
        mousePress(dial, 100, 50);
        compare(dial.controller.isPressed, true);
        mouseRelease(dial, 100, 50);
        compare(dial.controller.isPressed, false);
        compare(dial.controller.isDragging, false);
    }

    // Keys on the focused dial: one step, an hour, back to now; each step ticks like a drag.
    function test_keys_data() {
        return [
            { tag: "right", keys: [Qt.Key_Right], expected: [0.1] },
            { tag: "up", keys: [Qt.Key_Up], expected: [0.1] },
            { tag: "left", keys: [Qt.Key_Left], expected: [-0.1] },
            { tag: "down twice", keys: [Qt.Key_Down, Qt.Key_Down], expected: [-0.1, -0.2] },
            { tag: "page up", keys: [Qt.Key_PageUp], expected: [0.4] },
            { tag: "page down", keys: [Qt.Key_PageDown], expected: [-0.4] },
            { tag: "home", keys: [Qt.Key_PageUp, Qt.Key_Right, Qt.Key_Home],
              expected: [0.4, 0.5, 0] },
            { tag: "home at now", keys: [Qt.Key_Home], expected: [] },
        ];
    }
    function test_keys(data) {
        keyClick(Qt.Key_Tab); // reach it with the keyboard
        dial.forceActiveFocus(Qt.TabFocusReason);
        verify(dial.activeFocus);
        for (const key of data.keys)
            keyClick(key);
        near(reports, data.expected);
        compare(hapticsRecorder.events.length, 2 * data.expected.length);
        // A drag afterwards continues from where the keys left the dial.
        const last = data.expected.length ? data.expected[data.expected.length - 1] : 0;
        drag(dial, [200, 245]);
        fuzzyCompare(reports[reports.length - 1], last - 0.1, 1e-9);
    }

    function test_dialIsInTheTabChainWithARing() {
        verify(dial.activeFocusOnTab);
        dial.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        let ring = null;
        for (let i = 0; i < dial.children.length; ++i) {
            if (dial.children[i].target === dial)
                ring = dial.children[i];
        }
        verify(ring && ring.visible, "focus ring shown");
    }

    // One notch is one step, up or a swipe to the left is later; the list behind stays put.
    function test_wheel_data() {
        return [
            { tag: "notch up", dx: 0, dy: 120, times: 1, expected: [0.1] },
            { tag: "notch down", dx: 0, dy: -120, times: 1, expected: [-0.1] },
            { tag: "three notches down", dx: 0, dy: -120, times: 3, expected: [-0.1, -0.2, -0.3] },
            { tag: "touchpad, small deltas", dx: 0, dy: 40, times: 6, expected: [0.1, 0.2] },
            { tag: "swipe left", dx: -120, dy: 0, times: 1, expected: [0.1] },
            { tag: "swipe right", dx: 120, dy: 0, times: 2, expected: [-0.1, -0.2] },
        ];
    }
    function test_wheel(data) {
        for (let i = 0; i < data.times; ++i)
            mouseWheel(wheelDial, 200, 50, data.dx, data.dy);
        near(behind.got, data.expected);
        compare(behind.contentY, 0);
    }
}
