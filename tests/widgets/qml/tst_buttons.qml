import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "Buttons"
    when: windowShown
    width: 400
    height: 300
    visible: true

    property int taps: 0
    property var pressedLog: []

    AppButton {
        id: button
        x: 10
        y: 10
        text: "Tap"
        onTap: testCase.taps += 1
        onPressedChanged: testCase.pressedLog.push([pressed, Date.now()])
    }
    AppButton {
        id: iconButton
        x: 10
        y: 60
        kind: "icon"
        size: "small"
    }
    PlaceholderButton {
        id: placeholder
        x: 10
        y: 110
        width: 200
        text: "Add new place"
        onTap: testCase.taps += 1
    }

    function init() {
        taps = 0;
        pressedLog = [];
        button.disabled = false;
        Haptics.enabled = true;
        hapticsRecorder.clear();
        wait(60);
    }

    function test_disabledIgnoresEverything() {
        button.disabled = true;
        mouseMove(button, 5, 5);
        mouseClick(button);
        mousePress(button);
        compare(button.pressed, false);
        compare(button.hovered, false);
        mouseRelease(button);
        compare(taps, 0);
        compare(hapticsRecorder.events, []);
        tryCompare(button, "opacity", 0.5);
        compare(button.scale, 1);
    }

    function test_pressEchoAfterAQuickClick() {
        mouseClick(button);
        compare(taps, 1);
        // The release cleared the press, the tap shows it again for 50 ms.
        compare(button.pressed, true);
        tryCompare(button, "pressed", false, 500);
        const log = pressedLog;
        compare(log.map(e => e[0]), [true, false, true, false]);
        const echo = log[3][1] - log[2][1];
        // Timers run on the animation clock, which the offscreen test platform paces loosely.
        verify(echo > 0 && echo < 250, "echo lasted " + echo + " ms");
    }

    function test_pressedAndHoveredLooks() {
        mouseMove(button, 5, 5);
        tryCompare(button, "opacity", 0.8);
        mousePress(button);
        tryCompare(button, "scale", 0.95);
        mouseRelease(button);
        mouseMove(testCase, 300, 250);
        tryCompare(button, "scale", 1);
        tryCompare(button, "opacity", 1);
    }

    function test_haptics_data() {
        return [
            { tag: "on", enabled: true, expected: ["softPulse"] },
            { tag: "off", enabled: false, expected: [] }
        ];
    }
    function test_haptics(data) {
        // Read at the moment of the tap: no rebuild of the button in between.
        Haptics.enabled = data.enabled;
        mouseClick(button);
        compare(taps, 1);
        compare(hapticsRecorder.events, data.expected);
    }

    function test_placeholderTapsThenLightImpact() {
        mouseClick(placeholder);
        compare(taps, 1);
        compare(hapticsRecorder.events, ["lightImpact"]);
        Haptics.enabled = false;
        mouseClick(placeholder);
        compare(taps, 2);
        compare(hapticsRecorder.events, ["lightImpact"]);
    }

    function test_sizes() {
        compare(iconButton.width, 32);
        compare(iconButton.height, 32);
        compare(button.height, 38);
        button.size = "small";
        compare(button.height, 32);
        button.size = "medium";
    }
}
