import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "TimeScrollerWrapper"
    when: windowShown
    width: 400
    height: 200
    visible: true

    FakeAppBloc {
        id: clock
    }

    TimeScrollerWrapper {
        id: wrapper
        width: 400
        appBloc: clock
    }

    function init() {
        clock.delay = 0;
        clock.apply(0);
        clock.requests = [];
        Haptics.enabled = true;
        hapticsRecorder.clear();
        wait(350);
    }

    function dragRight(startX, y, steps) {
        // One step is 0.1 radian: a tenth of the width.
        mousePress(wrapper.dial, startX, y);
        const end = startX + steps * 40 + 5;
        for (let x = startX + 5; x <= end; x += 5)
            mouseMove(wrapper.dial, x, y);
        mouseRelease(wrapper.dial, end, y);
    }

    function test_oneStepClockwiseGoesBackAQuarterHour() {
        verify(!wrapper.resetButton.parent.visible);
        dragRight(20, 80, 1);
        compare(clock.requests, [-900]);
        compare(clock.offsetSeconds, -900);
        tryCompare(wrapper.resetButton.parent, "opacity", 1, 1000);
        compare(wrapper.resetButton.disabled, false);
        verify(findText(wrapper.resetButton, "-00:15"));
    }

    function test_resetReturnsToNowAndFadesOut() {
        dragRight(20, 80, 2);
        compare(clock.offsetSeconds, -1800);
        tryCompare(wrapper.resetButton.parent, "opacity", 1, 1000);
        mouseClick(wrapper.resetButton);
        compare(clock.requests, [-900, -1800, 0]);
        compare(clock.offsetSeconds, 0);
        compare(wrapper.resetButton.disabled, true);
        tryCompare(wrapper.resetButton.parent, "visible", false, 1000);
        // The next report continues from the offset in force, zero.
        dragRight(20, 80, 1);
        compare(clock.requests[clock.requests.length - 1], -900);
    }

    function test_dragStartingOnTheResetButtonTurnsTheDial() {
        dragRight(20, 80, 1);
        tryCompare(wrapper.resetButton.parent, "opacity", 1, 1000);
        const p = wrapper.resetButton.mapToItem(wrapper.dial, wrapper.resetButton.width / 2,
                                                wrapper.resetButton.height / 2);
        clock.requests = [];
        dragRight(p.x, p.y, 2);
        compare(clock.requests, [-1800, -2700]);
        compare(clock.offsetSeconds, -2700); // not reset by the release over the button
    }

    function test_releaseBeforeTheAnswerKeepsTheStep() {
        clock.delay = 200;
        dragRight(20, 80, 1);
        compare(clock.requests, [-900]);
        compare(clock.offsetSeconds, 0); // not answered yet
        compare(wrapper.dial.controller.lastStep, 1);
        wait(20);
        compare(wrapper.dial.controller.lastStep, 1);
        tryCompare(clock, "offsetSeconds", -900, 1000);
        compare(wrapper.dial.controller.lastStep, 1);
        compare(clock.requests, [-900]);
    }

    function test_offsetInForceWhenMade() {
        clock.apply(-2700);
        const fresh = createTemporaryObject(wrapperComponent, testCase, {appBloc: clock});
        compare(fresh.dial.controller.lastStep, 3);
        compare(fresh.resetButton.disabled, false);
    }

    Component {
        id: wrapperComponent
        TimeScrollerWrapper {
            width: 400
            y: 100
        }
    }

    function findText(item, text) {
        if (item.text === text)
            return true;
        for (let i = 0; i < item.children.length; ++i)
            if (findText(item.children[i], text))
                return true;
        return false;
    }
}
