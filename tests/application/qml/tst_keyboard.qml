import QtQuick
import QtTest
import Hourlune

// The shell and the settings tab without a mouse: the Tab walk over the tab's rows and the tab
// bar, Space and Enter on the rows, the theme menu, Ctrl+F, and sheets that keep the focus
// while open, give it back when they close and take no input while they close.
Item {
    id: top
    width: 360
    height: 640

    Application {
        id: app
        anchors.fill: parent
    }

    Component {
        id: sheetContent
        Item {
            id: content
            property var modal
            property int taps: 0
            AppButton {
                objectName: "first"
                y: 40
                text: "First"
                onTap: content.taps += 1
            }
            AppButton {
                objectName: "second"
                y: 100
                text: "Second"
                onTap: content.modal.close("second")
            }
        }
    }

    Component {
        id: openerComponent
        AppButton {
            property int opened: 0
            text: "Open"
            onTap: {
                opened += 1;
                AppRouter.showAppModal(sheetContent, {});
            }
        }
    }

    SignalSpy {
        id: completedSpy
        signalName: "completed"
    }

    TestCase {
        name: "Keyboard"
        when: windowShown

        property Item screen: null
        readonly property Item navbar: findChild(app, "navbar")

        function initTestCase() {
            app.mainScreen.transitionDuration = 1;
            app.navigator.sheetDuration = 1;
            AppRouter.go("/main/settings");
            tryVerify(() => app.mainScreen.pageAt(2).screenItem !== null);
            screen = app.mainScreen.pageAt(2).screenItem;
            tryVerify(() => Providers.themeBloc.themeId === "default");
        }

        function init() {
            while (AppRouter.depth > 0) {
                AppRouter.pop();
                tryCompare(AppRouter, "depth", 0);
            }
            if (AppRouter.currentLocation !== "/main/settings")
                AppRouter.go("/main/settings");
            tryVerify(() => !app.mainScreen.sliding);
            screen.forceActiveFocus();
        }

        function focusName() {
            const item = top.Window.activeFocusItem;
            if (!item)
                return "";
            return item.objectName !== "" ? item.objectName : item.Accessible.name;
        }

        // Tab goes through the settings rows in order, then the three tabs, and round again;
        // Shift+Tab goes back. Nothing of the tabs not shown is reached.
        function test_tabWalk() {
            const order = [];
            for (let i = 0; i < 14; ++i) {
                keyClick(Qt.Key_Tab);
                order.push(focusName());
            }
            // No haptics row: this platform has no haptic hardware.
            compare(order, ["relativeOffsetSwitch", "timeFormatSelector", "clockChangeNoticeSwitch",
                            "launchAtLoginSwitch", "transparentSwitch", "themeSelector",
                            "Server address", "serverAddressConnect", "feedbackButton",
                            "featuresButton", "Friends", "Places", "Settings",
                            "relativeOffsetSwitch"]);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            compare(focusName(), "Settings");
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            keyClick(Qt.Key_Tab, Qt.ShiftModifier);
            compare(focusName(), "featuresButton");
        }

        // Space and Enter on a focused switch row change and store the setting.
        function test_spaceAndEnterToggle_data() {
            return [
                { tag: "space", key: Qt.Key_Space },
                { tag: "return", key: Qt.Key_Return },
            ];
        }
        function test_spaceAndEnterToggle(data) {
            const bloc = Providers.settingsBloc;
            const before = bloc.relativeTimezoneOffset;
            keyClick(Qt.Key_Tab);
            compare(focusName(), "relativeOffsetSwitch");
            keyClick(data.key);
            tryCompare(bloc, "relativeTimezoneOffset", !before);
            keyClick(data.key);
            tryCompare(bloc, "relativeTimezoneOffset", before);
            compare(focusName(), "relativeOffsetSwitch");
        }

        // Enter on the Theme row opens the list at the active theme; Down and Enter choose the
        // next theme; the row keeps the focus. Escape closes the list first, nothing else.
        function test_themeByKeyboard() {
            const selector = findChild(screen, "themeSelector");
            for (let i = 0; i < 6; ++i)
                keyClick(Qt.Key_Tab);
            compare(focusName(), "themeSelector");
            keyClick(Qt.Key_Return);
            tryCompare(selector.menu, "opened", true);
            tryCompare(selector.menu, "currentIndex", 0);
            keyClick(Qt.Key_Down);
            const next = Providers.themeBloc.themes[1].id;
            keyClick(Qt.Key_Return);
            tryCompare(Providers.themeBloc, "themeId", next);
            tryVerify(() => selector.activeFocus);

            keyClick(Qt.Key_Space);
            tryCompare(selector.menu, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(selector.menu, "visible", false);
            compare(AppRouter.depth, 0);
            compare(Providers.themeBloc.themeId, next);
            Providers.themeBloc.change("default");
            tryCompare(Providers.themeBloc, "themeId", "default");
        }

        // A double click on the Theme row leaves the theme alone and the list open.
        function test_doubleClickOnTheme() {
            const selector = findChild(screen, "themeSelector");
            tryVerify(() => !screen.flickable.moving);
            waitForRendering(screen);
            mouseDoubleClickSequence(selector, selector.width - 40, selector.height / 2);
            tryCompare(selector.menu, "opened", true);
            wait(50);
            compare(Providers.themeBloc.themeId, "default");
            verify(selector.menu.visible);
            keyClick(Qt.Key_Escape);
            tryCompare(selector.menu, "visible", false);
        }

        // Keys on the tab bar: Enter goes to the tab, the focus stays on the bar.
        function test_tabBarByKeyboard() {
            navbar.focusEntry(1);
            keyClick(Qt.Key_Return);
            compare(AppRouter.currentLocation, "/main/places");
            verify(navbar.entryAt(1).activeFocus);
            keyClick(Qt.Key_Right);
            keyClick(Qt.Key_Space);
            compare(AppRouter.currentLocation, "/main/settings");
        }

        // After a tab is chosen with the mouse, Tab starts at that tab's first control.
        function test_tabAfterClickOnTabBar() {
            AppRouter.go("/main/places");
            tryVerify(() => !app.mainScreen.sliding);
            mouseClick(navbar, navbar.width * 5 / 6, navbar.height / 2);
            compare(AppRouter.currentLocation, "/main/settings");
            tryVerify(() => !app.mainScreen.sliding);
            keyClick(Qt.Key_Tab);
            compare(focusName(), "relativeOffsetSwitch");
        }

        // Ctrl+F opens the shown tab's search when it has one; the settings tab has none.
        function test_ctrlF() {
            keyClick(Qt.Key_F, Qt.ControlModifier);
            compare(AppRouter.depth, 0);
            AppRouter.go("/main/places");
            tryVerify(() => app.mainScreen.pageAt(1).screenItem !== null && !app.mainScreen.sliding);
            const places = app.mainScreen.pageAt(1).screenItem;
            if (typeof places.openSearch !== "function")
                skip("the places tab has no search to open");
            keyClick(Qt.Key_F, Qt.ControlModifier);
            tryCompare(AppRouter, "depth", 1);
            keyClick(Qt.Key_Escape);
            tryCompare(AppRouter, "depth", 0);
        }

        // While a sheet is open Tab stays inside it; Escape closes it and the focus goes back
        // to the control that opened it.
        function test_sheetKeepsAndReturnsFocus() {
            for (let i = 0; i < 9; ++i)
                keyClick(Qt.Key_Tab);
            compare(focusName(), "feedbackButton");
            const sheet = AppRouter.showAppModal(sheetContent, {});
            completedSpy.target = sheet;
            completedSpy.clear();
            const seen = [];
            for (let i = 0; i < 5; ++i) {
                keyClick(Qt.Key_Tab);
                seen.push(focusName());
            }
            compare(seen, ["first", "second", "first", "second", "first"]);
            keyClick(Qt.Key_Space);
            compare(sheet.content.taps, 1);
            keyClick(Qt.Key_F, Qt.ControlModifier); // no search under a sheet
            compare(AppRouter.depth, 1);
            keyClick(Qt.Key_Escape);
            completedSpy.wait(1000);
            compare(focusName(), "feedbackButton");
            // Enter on the second button closes with its value.
            const again = AppRouter.showAppModal(sheetContent, {});
            completedSpy.target = again;
            completedSpy.clear();
            keyClick(Qt.Key_Tab);
            keyClick(Qt.Key_Tab);
            compare(focusName(), "second");
            keyClick(Qt.Key_Return);
            completedSpy.wait(1000);
            compare(completedSpy.signalArguments[0][0], "second");
            compare(focusName(), "feedbackButton");
        }

        // A sheet that is closing takes no clicks and no keys, and nothing under it gets them.
        function test_closingSheetTakesNoInput() {
            app.navigator.sheetDuration = 1;
            const sheet = AppRouter.showAppModal(sheetContent, {});
            tryCompare(findChild(sheet, "inputBlocker"), "enabled", false); // fully up
            // A slow slide down: the clicks below come while it runs, however loaded the machine.
            app.navigator.sheetDuration = 2000;
            completedSpy.target = sheet;
            completedSpy.clear();
            const first = findChild(sheet, "first");
            sheet.close("closed");
            mouseClick(first);
            mouseDoubleClickSequence(first);
            keyClick(Qt.Key_Space);
            compare(sheet.content.taps, 0);
            // The tab bar under the sheet is not reached either.
            mouseClick(navbar, navbar.width / 6, navbar.height / 2);
            compare(AppRouter.currentLocation, "/main/settings");
            completedSpy.wait(4000);
            compare(completedSpy.signalArguments[0][0], "closed");
            app.navigator.sheetDuration = 1;
        }

        // The second click of the double click that opened a sheet does not close it.
        function test_doubleClickOpensOneSheet() {
            // A slow slide up: the second click comes while it runs, however loaded the machine.
            app.navigator.sheetDuration = 3000;
            const button = createTemporaryObject(openerComponent, screen, { x: 20, y: 200 });
            mouseDoubleClickSequence(button);
            compare(button.opened, 1, "the opening sheet takes the second click");
            wait(100);
            compare(AppRouter.depth, 1, "and stays open");
            // Closed quickly so that the tests after it are not blocked.
            app.navigator.sheetDuration = 1;
            AppRouter.pop();
            tryVerify(() => findChild(app.navigator, "inputBlocker") === null, 5000);
        }
    }
}
