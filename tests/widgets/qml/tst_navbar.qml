import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "Navbar"
    when: windowShown
    width: 360
    height: 200
    visible: true

    property var changes: []

    AppNavbar {
        id: navbar
        width: 360
        selectedIndex: 1
        items: [
            AppNavbarItem { icon: "qrc:/Hourlune/icons/users.svg" },
            AppNavbarItem { icon: "qrc:/Hourlune/icons/globe_asia_australia.svg" },
            AppNavbarItem { icon: "qrc:/Hourlune/icons/cog_8_tooth.svg" }
        ]
        onChange: index => testCase.changes.push(index)
    }

    function init() {
        changes = [];
        Haptics.enabled = true;
        hapticsRecorder.clear();
        mouseMove(testCase, 300, 190);
    }

    function test_tapsReportTheirPosition_data() {
        return [
            { tag: "friends", x: 60, index: 0 },
            { tag: "places (already selected)", x: 180, index: 1 },
            { tag: "settings", x: 300, index: 2 }
        ];
    }
    function test_tapsReportTheirPosition(data) {
        mouseClick(navbar, data.x, navbar.height / 2);
        compare(changes, [data.index]);
        compare(hapticsRecorder.events, ["softPulse"]);
    }

    function test_selectedShownByOpacity() {
        const row = navbar.children[0];
        tryCompare(row.children[1], "opacity", 1);
        tryCompare(row.children[0], "opacity", 0.5);
        tryCompare(row.children[2], "opacity", 0.5);
        compare(row.children[0].width, 120);
    }

    function test_noHapticsWhenOff() {
        Haptics.enabled = false;
        mouseClick(navbar, 60, navbar.height / 2);
        compare(changes, [0]);
        compare(hapticsRecorder.events, []);
    }
}
