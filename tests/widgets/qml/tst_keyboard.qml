import QtQuick
import QtTest
import Hourlune

// The controls under the keyboard: Tab walks them in order (a disabled button is skipped, a row
// is one stop with its switch), Space, Enter and Return act as a tap, and the focus ring shows
// for keyboard focus only.
TestCase {
    id: testCase
    name: "Keyboard"
    when: windowShown
    width: 400
    height: 560
    visible: true

    property var log: []

    Column {
        id: column
        x: 10
        y: 10
        width: 360
        spacing: 6

        AppButton {
            id: button
            objectName: "button"
            text: "Tap"
            onTap: testCase.log.push("button")
        }
        AppButton {
            id: disabledButton
            objectName: "disabledButton"
            text: "Off"
            disabled: true
            onTap: testCase.log.push("disabled")
        }
        PlaceholderButton {
            id: placeholder
            objectName: "placeholder"
            width: 300
            text: "Add new place"
            onTap: testCase.log.push("placeholder")
        }
        AppSwitch {
            id: plainSwitch
            objectName: "plainSwitch"
            name: "Plain"
            onToggled: value => {
                testCase.log.push("switch " + value);
                checked = value;
            }
        }
        Item {
            objectName: "tappableBox"
            width: 100
            height: 30
            Tappable {
                id: tappable
                anchors.fill: parent
                onTap: testCase.log.push("tappable")
            }
        }
        SettingsCard {
            title: "Card"
            SettingsItemSwitch {
                id: switchRow
                objectName: "switchRow"
                title: "Haptic feedback"
                value: false
                onChanged: value => {
                    testCase.log.push("row " + value);
                    switchRow.value = value;
                }
            }
            SettingsItemButton {
                id: buttonRow
                objectName: "buttonRow"
                title: "Feedback"
                onTap: testCase.log.push("buttonRow")
            }
            SettingsItemSelect {
                id: selectRow
                objectName: "selectRow"
                title: "Theme"
                value: "b"
                options: [{ title: "A", value: "a" }, { title: "B", value: "b" },
                          { title: "C", value: "c" }]
                onChanged: value => {
                    testCase.log.push("select " + value);
                    selectRow.value = value;
                }
            }
        }
        AppNavbar {
            id: navbar
            width: 360
            items: [
                AppNavbarItem { name: "One" },
                AppNavbarItem { name: "Two" },
                AppNavbarItem { name: "Three" }
            ]
            onChange: index => {
                testCase.log.push("tab " + index);
                selectedIndex = index;
            }
        }
    }

    function init() {
        log = [];
        switchRow.value = false;
        plainSwitch.checked = false;
        selectRow.value = "b";
        navbar.selectedIndex = 0;
        // Start before the first control.
        testCase.forceActiveFocus();
    }

    function focused() {
        const item = testCase.Window.activeFocusItem;
        return item ? item.objectName : "";
    }

    function test_tabOrder() {
        const order = [];
        for (let i = 0; i < 9; ++i) {
            keyClick(Qt.Key_Tab);
            order.push(focused() || testCase.Window.activeFocusItem.Accessible.name);
        }
        compare(order, ["button", "placeholder", "plainSwitch", "", "switchRow", "buttonRow",
                        "selectRow", "One", "Two"]);
        // Backwards.
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        compare(testCase.Window.activeFocusItem.Accessible.name, "One");
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        compare(focused(), "selectRow");
    }

    function test_activation_data() {
        const rows = [];
        for (const key of [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter]) {
            const k = key === Qt.Key_Space ? "space" : (key === Qt.Key_Return ? "return" : "enter");
            rows.push({ tag: "button " + k, item: "button", key: key, expected: ["button"] });
            rows.push({ tag: "placeholder " + k, item: "placeholder", key: key,
                        expected: ["placeholder"] });
            rows.push({ tag: "switch " + k, item: "plainSwitch", key: key,
                        expected: ["switch true"] });
            rows.push({ tag: "tappable " + k, item: "tappable", key: key, expected: ["tappable"] });
            rows.push({ tag: "switch row " + k, item: "switchRow", key: key,
                        expected: ["row true"] });
            rows.push({ tag: "button row " + k, item: "buttonRow", key: key,
                        expected: ["buttonRow"] });
        }
        return rows;
    }
    function test_activation(data) {
        const item = data.item === "tappable" ? tappable : findChild(column, data.item);
        item.forceActiveFocus(Qt.TabFocusReason);
        verify(item.activeFocus);
        keyPress(data.key);
        compare(log, [], "nothing happens before the key goes up");
        keyRelease(data.key);
        compare(log, data.expected);
        // A second press before the release makes no second tap.
        log = [];
        keyPress(data.key);
        keyPress(data.key);
        keyRelease(data.key);
        compare(log.length, 1, JSON.stringify(log));
    }

    function test_disabledButtonTakesNoFocusOrKeys() {
        verify(!disabledButton.activeFocusOnTab);
        disabledButton.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(log, []);
    }

    function test_navbarKeys() {
        const entry = navbar.entryAt(0);
        entry.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        verify(navbar.entryAt(1).activeFocus);
        keyClick(Qt.Key_Return);
        compare(log, ["tab 1"]);
        keyClick(Qt.Key_Left);
        keyClick(Qt.Key_Space);
        compare(log, ["tab 1", "tab 0"]);
    }

    // Enter opens the menu with the chosen option current; Down and Enter pick the next one;
    // the row keeps the focus afterwards. Escape closes without a choice.
    function test_selectByKeyboard() {
        selectRow.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        keyClick(Qt.Key_Tab); // focus reached with the keyboard
        verify(selectRow.activeFocus);
        keyClick(Qt.Key_Return);
        tryCompare(selectRow.menu, "opened", true);
        tryCompare(selectRow.menu, "currentIndex", 1);
        keyClick(Qt.Key_Down);
        compare(selectRow.menu.currentIndex, 2);
        keyClick(Qt.Key_Return);
        tryCompare(selectRow.menu, "visible", false);
        compare(log, ["select c"]);
        tryVerify(() => selectRow.activeFocus);

        keyClick(Qt.Key_Space);
        tryCompare(selectRow.menu, "opened", true);
        keyClick(Qt.Key_Escape);
        tryCompare(selectRow.menu, "visible", false);
        compare(log, ["select c"]);
    }

    // The ring shows for focus that came from the keyboard, not after a click.
    function test_focusRingForKeyboardOnly() {
        keyClick(Qt.Key_Tab);
        verify(button.activeFocus);
        const tap = button.children[button.children.length - 1];
        verify(tap.focusRingShown, "ring after Tab");
        compare(tap.focusRing.border.color, AppTheme.primary);
        mouseClick(placeholder);
        verify(!tap.focusRingShown, "no ring once the mouse is used");
        button.forceActiveFocus();
        verify(!tap.focusRingShown, "no ring for focus given after a click");
        keyClick(Qt.Key_Shift);
        verify(!tap.focusRingShown, "a modifier alone is no keyboard use");
        keyClick(Qt.Key_Tab);
        keyClick(Qt.Key_Tab, Qt.ShiftModifier);
        verify(tap.focusRingShown);
    }
}
