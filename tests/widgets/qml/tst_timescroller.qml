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
        fuzzyCompare(dial.disc.rotation, dial.controller.position * 180 / Math.PI, 0.1);
        compare(dial.disc.paintCount, painted);
    }

    function test_cursors() {
        mousePress(dial, 100, 50);
        compare(dial.controller.isPressed, true);
        mouseRelease(dial, 100, 50);
        compare(dial.controller.isPressed, false);
        compare(dial.controller.isDragging, false);
    }
}
