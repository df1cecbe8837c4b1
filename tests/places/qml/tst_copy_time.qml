import QtQuick
import QtTest
import Hourlune

// "Copy time" from a card's menu (right click, Menu key, Shift+F10) and "Copy all times" from
// the places tab: the lines follow the dial's moment and the time format.
TestCase {
    id: testCase
    name: "CopyTime"
    when: windowShown
    width: 360
    height: 640
    visible: true

    // Thursday 15 January 2026, 12:00 UTC.
    readonly property var places: [
        { id: "a", name: "Berlin", description: "Germany", timezone: "Europe/Berlin" },
        { id: "b", name: "Kathmandu", description: "Nepal", timezone: "Asia/Kathmandu" },
        { id: "c", name: "St. John's", description: "", timezone: "America/St_Johns" },
        { id: "d", name: "Reykjavík", description: "Iceland", timezone: "Atlantic/Reykjavik" },
        { id: "e", name: "", description: "", timezone: "Pacific/Kiritimati" }
    ]

    FakeAppBloc { id: clock }
    FakePlacesBloc { id: placesBloc }
    FakeSettingsBloc { id: settings }

    PlacesView {
        id: view
        width: 360
        height: 640
        placesBloc: placesBloc
        appBloc: clock
        settingsBloc: settings
    }

    function init() {
        clock.reset();
        ClockFormat.mode = "24h";
        placesBloc.places = places;
        placesBloc.permission = "granted";
        placesBloc.currentUserPlace = places[0];
        Clipboard.setText("");
        view.scroll.contentY = 0;
        view.forceActiveFocus();
        wait(50);
    }
    function cleanup() {
        ClockFormat.mode = "24h";
        for (let i = 0; i < view.cards.count; ++i) {
            const menu = card(i).card.menu.menu;
            if (menu && menu.visible)
                menu.close();
        }
    }

    function card(i) {
        return view.cards.entry(i).wrapper;
    }
    function openMenuByRightClick(i) {
        const c = card(i);
        mouseClick(c, c.width / 2, c.height / 2, Qt.RightButton);
        const menu = c.card.menu.menu;
        verify(menu !== null);
        tryVerify(() => menu.opened);
        return menu;
    }
    function chooseCopy(menu) {
        tryVerify(() => !menu.guarding); // past the double-click time of the opening click
        const item = menu.itemAt(0);
        compare(item.text, "Copy time");
        compare(item.objectName, "copyTimeItem");
        mouseClick(item, item.width / 2, item.height / 2);
        tryVerify(() => !menu.visible);
    }

    // The lines of the places at the dial's moment, in each time format.
    function test_lines_data() {
        return [
            { tag: "24-hour now", mode: "24h", shift: 0,
              lines: ["Thu 13:00 in Berlin (UTC+1)", "Thu 17:45 in Kathmandu (UTC+5:45)",
                      "Thu 08:30 in St. John's (UTC-3:30)", "Thu 12:00 in Reykjavík (UTC)",
                      "Fri 02:00 (UTC+14)"] },
            { tag: "12-hour, dial back 12 h 45 min", mode: "12h", shift: -(12 * 3600 + 2700),
              lines: ["Thu 12:15 AM in Berlin (UTC+1)", "Thu 5:00 AM in Kathmandu (UTC+5:45)",
                      "Wed 7:45 PM in St. John's (UTC-3:30)", "Wed 11:15 PM in Reykjavík (UTC)",
                      "Thu 1:15 PM (UTC+14)"] },
        ];
    }
    function test_lines(data) {
        ClockFormat.mode = data.mode;
        clock.apply(data.shift);
        for (let i = 0; i < places.length; ++i)
            compare(card(i).card.timeLine(), data.lines[i]);
        compare(view.allTimesText(), data.lines.join("\n"));
    }

    // A right click opens the menu; "Copy time" puts the card's line on the clipboard.
    function test_rightClickCopiesTheTime() {
        clock.apply(3 * 3600); // the dial three hours ahead
        const menu = openMenuByRightClick(0);
        compare(menu.count, 1);
        chooseCopy(menu);
        compare(Clipboard.text(), "Thu 16:00 in Berlin (UTC+1)");
        // A left click on a card opens no menu.
        const c = card(1);
        mouseClick(c, c.width / 2, c.height / 2);
        wait(50);
        verify(!c.card.menu.menu || !c.card.menu.menu.visible);
    }

    // From the keyboard: the Menu key or Shift+F10 on the focused card opens the menu with its
    // entry current; Enter copies, Escape closes; the focus is back on the card either way.
    function test_keyboard_data() {
        return [
            { tag: "menu key, enter", key: Qt.Key_Menu, modifiers: Qt.NoModifier,
              choose: Qt.Key_Return, copied: "Thu 17:45 in Kathmandu (UTC+5:45)" },
            { tag: "shift+F10, space", key: Qt.Key_F10, modifiers: Qt.ShiftModifier,
              choose: Qt.Key_Space, copied: "Thu 17:45 in Kathmandu (UTC+5:45)" },
            { tag: "menu key, escape", key: Qt.Key_Menu, modifiers: Qt.NoModifier,
              choose: Qt.Key_Escape, copied: "" },
        ];
    }
    function test_keyboard(data) {
        const c = card(1);
        c.forceActiveFocus();
        verify(c.activeFocus);
        keyClick(data.key, data.modifiers);
        const menu = c.card.menu.menu;
        verify(menu !== null);
        tryVerify(() => menu.opened);
        compare(menu.currentIndex, 0);
        keyClick(data.choose);
        tryVerify(() => !menu.visible);
        compare(Clipboard.text(), data.copied);
        tryVerify(() => c.activeFocus);
        // F10 alone is no menu key.
        keyClick(Qt.Key_F10);
        wait(50);
        verify(!menu.visible);
    }

    // The menu and its entry are there for screen readers, named and with their roles, and a
    // screen reader's press on the entry copies as a click does.
    function test_menuIsAccessible() {
        const c = card(2);
        c.forceActiveFocus();
        keyClick(Qt.Key_Menu);
        const menu = c.card.menu.menu;
        tryVerify(() => menu.opened);
        const item = menu.itemAt(0);
        compare(item.Accessible.name, "Copy time");
        compare(item.Accessible.role, Accessible.MenuItem);
        verify(a11y.names(view).indexOf("Copy time") >= 0);
        verify(a11y.press(item));
        tryVerify(() => !menu.visible);
        compare(Clipboard.text(), "Thu 08:30 in St. John's (UTC-3:30)");
    }

    // "Copy all times" copies every listed place's line and says so for a moment; with no
    // places it is not offered.
    function test_copyAllTimes() {
        const button = view.copyAllButton;
        verify(button.visible);
        compare(button.text, "Copy all times");
        view.scroll.contentY = view.scroll.contentHeight - view.scroll.height;
        wait(50);
        mouseClick(button, button.width / 2, button.height / 2);
        compare(Clipboard.text(), view.allTimesText());
        compare(Clipboard.text().split("\n").length, places.length);
        compare(button.text, "Copied");
        tryCompare(button, "text", "Copy all times", 3000);
        // From the keyboard too.
        Clipboard.setText("");
        button.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(Clipboard.text().split("\n")[0], "Thu 13:00 in Berlin (UTC+1)");

        verify(a11y.names(view).indexOf("Copy all times") >= 0);
        placesBloc.places = [];
        verify(!button.visible);
        // Gone for screen readers too.
        verify(a11y.names(view).indexOf("Copy all times") < 0, JSON.stringify(a11y.names(view)));
        verify(!button.activeFocusOnTab);
        verify(view.addButton.activeFocus);
    }
}
