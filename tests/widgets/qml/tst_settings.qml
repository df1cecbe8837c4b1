import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "Settings"
    when: windowShown
    width: 360
    height: 500
    visible: true

    property var switchChanges: []
    property var selectChanges: []
    property int buttonTaps: 0

    Column {
        width: 340
        x: 10
        spacing: 10

        SettingsCard {
            id: threeRows
            title: "General"
            SettingsItemSwitch {
                id: switchRow
                title: "Haptic feedback"
                value: true
                onChanged: value => testCase.switchChanges.push(value)
            }
            SettingsItemSelect {
                id: selectRow
                title: "Theme"
                value: "nord"
                options: [{ title: "Default", value: "default" }, { title: "Nord", value: "nord" }]
                onChanged: value => testCase.selectChanges.push(value)
            }
            SettingsItemButton {
                id: buttonRow
                title: "Feedback"
                onTap: testCase.buttonTaps += 1
            }
        }
        SettingsCard {
            id: oneRow
            title: "Other"
            SettingsItemSelect {
                id: unmatched
                title: "Unmatched"
                value: "missing"
                options: [{ title: "Default", value: "default" }]
            }
        }
    }

    function init() {
        switchChanges = [];
        selectChanges = [];
        buttonTaps = 0;
        hapticsRecorder.clear();
        Haptics.enabled = true;
    }

    function test_separators() {
        compare([switchRow.separator, selectRow.separator, buttonRow.separator],
                [false, true, true]);
        compare(unmatched.separator, false);
    }

    function test_switchRowAsksForTheOpposite() {
        mouseClick(switchRow, 100, 22);
        compare(switchChanges, [false]);
        compare(switchRow.value, true); // the caller sets it
        const toggle = switchRow.endPart[0];
        mouseClick(toggle);
        compare(switchChanges, [false, false]);
        switchRow.value = false;
        mouseClick(switchRow, 100, 22);
        compare(switchChanges, [false, false, true]);
        switchRow.value = true;
        compare(hapticsRecorder.events, []);
    }

    function test_buttonRow() {
        mouseClick(buttonRow, 100, 22);
        compare(buttonTaps, 1);
        compare(hapticsRecorder.events, []);
    }

    function test_selectShowsTitleOrNo() {
        compare(selectRow.selectedTitle, "Nord");
        compare(unmatched.selectedTitle, "No");
    }

    function test_selectOpensOnPressAndReportsTheChoice() {
        mousePress(selectRow, 100, 22);
        tryCompare(selectRow.menu, "opened", true);
        mouseRelease(selectRow, 100, 22);
        compare(selectRow.menu.count, 2);
        const item = selectRow.menu.itemAt(0);
        verify(item);
        compare(item.text, "Default");
        item.triggered();
        compare(selectChanges, ["default"]);
        compare(selectRow.value, "nord");
        tryCompare(selectRow.menu, "visible", false);
        compare(hapticsRecorder.events, []);
    }

    function test_pressedBackground() {
        mousePress(buttonRow, 100, 22);
        compare(buttonRow.pressed, true);
        mouseRelease(buttonRow, 100, 22);
        tryCompare(buttonRow, "pressed", false, 500);
    }

    // A double click on the row opens the menu and picks nothing: the second click belongs to
    // the one that opened it. A later click on an entry chooses it.
    function test_doubleClickOnSelectPicksNothing() {
        mouseDoubleClickSequence(selectRow, selectRow.width - 40, 22);
        tryCompare(selectRow.menu, "opened", true);
        wait(50);
        compare(selectChanges, []);
        verify(selectRow.menu.visible, "the menu stays open");
        wait(selectRow.menu.guardInterval);
        const item = selectRow.menu.itemAt(0);
        mouseClick(item, item.width / 2, item.height / 2);
        compare(selectChanges, ["default"]);
        tryCompare(selectRow.menu, "visible", false);
    }

    // The menu is drawn in the theme and keeps inside the window.
    function test_selectMenuLook() {
        mouseClick(selectRow, 100, 22);
        tryCompare(selectRow.menu, "opened", true);
        const menu = selectRow.menu;
        compare(menu.background.color, AppTheme.background);
        compare(menu.font.family, Typography.family);
        compare(menu.itemAt(1).contentItem.color, AppTheme.foreground);
        const p = menu.contentItem.mapToItem(null, 0, 0);
        verify(p.x >= 0 && p.x + menu.contentItem.width <= testCase.width, "x " + p.x);
        keyClick(Qt.Key_Escape);
        tryCompare(menu, "visible", false);
        compare(selectChanges, []);
    }
}
