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
        for (const digit of clock.digits)
            counts.push(digit.visible ? digit.children[0].children.length : 0);
        return counts;
    }
    function settle() {
        tryVerify(() => digitsOnScreen().every(n => n <= 1), 1000);
    }

    function init() {
        clock.direction = "reverse";
        clock.format = Qt.binding(() => ClockFormat.mode);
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
        compare(clock.separatorText, ":");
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
        const stack = clock.digits[3].children[0];
        compare(stack.children.length, 2);
        compare(stack.children[0].sign, data.leaving);
        compare(stack.children[1].sign, data.entering);
        // Fading: the new digit starts transparent and small, the old one is still shown.
        verify(stack.children[1].opacity < 0.5);
        verify(stack.children[0].opacity > 0.5);
    }

    function test_curveSwitchesOnRebuildWhileEntering() {
        clock.text = "10:00";
        const stack = clock.digits[3].children[0];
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

    // The 12-hour form: one hour digit below ten, the marker beside the digits; the digits
    // roll as in the 24-hour form and the marker never rolls.
    function test_twelveHourDigitsRoll_data() {
        return [
            { tag: "9:59 PM to 10:00 PM", from: "9:59 PM", to: "10:00 PM", moving: [1, 2, 2, 2],
              marker: "PM" },
            { tag: "10:00 AM to 10:01 AM", from: "10:00 AM", to: "10:01 AM", moving: [1, 1, 1, 2],
              marker: "AM" },
            { tag: "11:59 AM to 12:00 PM", from: "11:59 AM", to: "12:00 PM", moving: [1, 2, 2, 2],
              marker: "PM" },
            { tag: "12:59 PM to 1:00 PM", from: "12:59 PM", to: "1:00 PM", moving: [0, 2, 2, 2],
              marker: "PM" },
            { tag: "a marker before", from: "오후 5:44", to: "오후 5:45", moving: [0, 1, 1, 2],
              marker: "오후" },
        ];
    }
    function test_twelveHourDigitsRoll(data) {
        clock.text = data.from;
        settle();
        clock.text = data.to;
        compare(digitsOnScreen(), data.moving);
        compare(clock.marker, data.marker);
        settle();
        compare(clock.separatorText, ":");
    }

    // The app's time format decides how a moment is written; a clock can fix its own.
    function test_followsTheTimeFormat_data() {
        return [
            { tag: "24-hour", mode: "24h", locale: "en_US", afternoon: "17:44", night: "00:05" },
            { tag: "12-hour", mode: "12h", locale: "ru_RU", afternoon: "5:44 PM",
              night: "12:05 AM" },
            { tag: "as en_US", mode: "system", locale: "en_US", afternoon: "5:44 PM",
              night: "12:05 AM" },
            { tag: "as ru_RU", mode: "system", locale: "ru_RU", afternoon: "17:44",
              night: "00:05" },
            { tag: "as fi_FI", mode: "system", locale: "fi_FI", afternoon: "17.44",
              night: "0.05" },
            { tag: "as ar_EG, Latin digits", mode: "system", locale: "ar_EG",
              afternoon: /^5:44 \S+$/, night: /^12:05 \S+$/ },
            { tag: "unknown mode", mode: "13h", locale: "en_US", afternoon: "17:44",
              night: "00:05" },
        ];
    }
    function test_followsTheTimeFormat(data) {
        clock.text = "";
        ClockFormat.setSystemLocaleName(data.locale);
        ClockFormat.mode = data.mode;
        clock.time = new Date(2024, 0, 1, 17, 44);
        const check = (shown, want) => {
            if (want instanceof RegExp)
                verify(want.test(shown), shown);
            else
                compare(shown, want);
        };
        check(clock.shown, data.afternoon);
        clock.time = new Date(2024, 0, 1, 0, 5);
        check(clock.shown, data.night);
        settle();
        // A clock with its own format keeps it whatever the app's is.
        clock.format = "24h";
        compare(clock.shown, "00:05");
        ClockFormat.mode = "24h";
        ClockFormat.setSystemLocaleName("en_US");
        clock.text = "09:59";
    }
}
