import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "Time"
    when: windowShown
    width: 300
    height: 100
    visible: true

    Time {
        id: clock
        text: "09:59"
    }

    // Digits on screen per position (the colon is not a rolling element).
    function digitsOnScreen() {
        const counts = [];
        for (const i of [0, 1, 3, 4])
            counts.push(clock.children[i].children[0].children.length);
        return counts;
    }
    function settle() {
        tryVerify(() => digitsOnScreen().every(n => n === 1), 1000);
    }

    function init() {
        clock.direction = "reverse";
        clock.text = "09:59";
        settle();
    }

    function test_changedDigitsRoll_data() {
        return [
            { tag: "09:59 to 10:00", from: "09:59", to: "10:00", moving: [2, 2, 2, 2] },
            { tag: "10:00 to 10:01", from: "10:00", to: "10:01", moving: [1, 1, 1, 2] },
            { tag: "same moment", from: "10:00", to: "10:00", moving: [1, 1, 1, 1] },
            { tag: "to midnight", from: "23:59", to: "00:00", moving: [2, 2, 2, 2] }
        ];
    }
    function test_changedDigitsRoll(data) {
        clock.text = data.from;
        settle();
        clock.text = data.to;
        compare(digitsOnScreen(), data.moving);
        settle();
        compare(clock.children[2].text, ":");
    }

    function test_directionsRollOppositeWays_data() {
        return [
            { tag: "forward", direction: "forward", entering: 1, leaving: -1 },
            { tag: "reverse", direction: "reverse", entering: -1, leaving: 1 }
        ];
    }
    function test_directionsRollOppositeWays(data) {
        clock.direction = data.direction;
        clock.text = "10:00";
        const stack = clock.children[4].children[0];
        compare(stack.children.length, 2);
        compare(stack.children[0].sign, data.leaving);
        compare(stack.children[1].sign, data.entering);
        // Fading: the new digit starts transparent and small, the old one is still shown.
        verify(stack.children[1].opacity < 0.5);
        verify(stack.children[0].opacity > 0.5);
    }

    function test_curveSwitchesOnRebuildWhileEntering() {
        clock.text = "10:00";
        const stack = clock.children[4].children[0];
        const entering = stack.children[1];
        compare(entering.enterCurve, false);
        wait(30);
        clock.direction = clock.direction === "forward" ? "reverse" : "forward"; // a rebuild
        compare(entering.enterCurve, true);
    }

    function test_formatsADate() {
        clock.text = "";
        clock.time = new Date(2024, 0, 1, 0, 0);
        settle();
        compare(clock.shown, "00:00");
        clock.time = new Date(2024, 0, 1, 23, 59);
        compare(clock.shown, "23:59");
        // A zone's wall clock: 22:30 UTC at +05:45 is 04:15.
        clock.time = new Date(Date.UTC(2024, 0, 1, 22, 30));
        clock.utcOffset = 5 * 3600 + 45 * 60;
        compare(clock.shown, "04:15");
        clock.utcOffset = -3600;
        compare(clock.shown, "21:30");
        clock.utcOffset = undefined;
        clock.text = "09:59";
    }
}
