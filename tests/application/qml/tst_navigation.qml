import QtQuick
import QtTest
import Hourlune

// The main screen: first tab, slide directions, the hidden log-viewer gesture, lazy tabs, the
// places start-up duty, sheets and pushed pages.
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
            property var modal
            property string greeting
        }
    }

    SignalSpy {
        id: completedSpy
        signalName: "completed"
    }

    TestCase {
        name: "Navigation"
        when: windowShown

        readonly property Item main: app.mainScreen
        readonly property Item navbar: findChild(app, "navbar")

        function tapTab(index) {
            const x = navbar.width * (index + 0.5) / 3;
            mouseClick(navbar, x, navbar.height / 2);
        }

        function init() {
            main.transitionDuration = 1000;
            main.debugTapResetInterval = 1000;
            main.debugTapCount = 0;
            while (AppRouter.depth > 0) {
                AppRouter.pop();
                tryCompare(AppRouter, "depth", 0);
            }
        }

        function cleanupTestCase() {
            AppRouter.go("/main/users");
        }

        // The tests have no friends server: the places tab comes first (the friends tab first
        // with a server is covered by test_providers).
        function test_1_firstScreen() {
            verify(!Providers.backendConfigured);
            compare(AppRouter.currentLocation, "/main/places");
            compare(main.selectedIndex, 1);
            compare(navbar.selectedIndex, 1);
            compare(main.shownIndex, 1);
            // Only the shown tab has been made.
            verify(main.pageAt(1).screenItem !== null);
            compare(main.pageAt(0).screenItem, null);
            compare(main.pageAt(2).screenItem, null);
        }

        // Whatever tab shows, the places are given their client and loaded once the first build
        // is over.
        function test_2_placesLoadAtFirstShow() {
            tryVerify(() => shell.placesHaveClient());
            tryVerify(() => shell.placeLoads() >= 1);
            tryVerify(() => Providers.placesBloc.isLoaded);
            compare(main.shownIndex, 1);
            // The rest starts from the friends tab.
            main.transitionDuration = 1;
            AppRouter.go("/main/users");
            tryVerify(() => !main.sliding && main.shownIndex === 0);
        }

        function test_3_slideDirections() {
            const page0 = main.pageAt(0);
            const page2 = main.pageAt(2);
            const width = page0.width;

            // Friends → settings: friends leaves to the left, settings comes in from the right.
            AppRouter.go("/main/settings");
            compare(AppRouter.previousLocation, "/main/users");
            verify(page0.sliding && page2.sliding);
            compare(page0.from, 0);
            compare(page0.to, -width);
            compare(page2.from, width);
            compare(page2.to, 0);
            // On the way, both pages move together.
            tryVerify(() => page2.x > 1 && page2.x < width - 1, 1000, "settings page on its way");
            verify(page0.x < -1 && page0.x > -width + 1, "friends page at " + page0.x);
            verify(Math.abs(page2.x - page0.x - width) < 1);
            tryVerify(() => !page2.sliding, 2000);
            compare(page2.x, 0);
            verify(page2.screenItem !== null);
            verify(!page0.visible);

            // And back: settings leaves to the right, friends comes in from the left.
            AppRouter.go("/main/users");
            compare(page2.from, 0);
            compare(page2.to, width);
            compare(page0.from, -width);
            compare(page0.to, 0);
            tryVerify(() => !page0.sliding, 2000);
            compare(page0.x, 0);
        }

        function test_4_navbarGoesToTab() {
            main.transitionDuration = 1;
            tapTab(1);
            compare(AppRouter.currentLocation, "/main/places");
            compare(navbar.selectedIndex, 1);
            tryVerify(() => main.pageAt(1).screenItem !== null);
            tapTab(0);
            compare(AppRouter.currentLocation, "/main/users");
        }

        function test_5_debugTaps() {
            main.transitionDuration = 1;
            for (let i = 0; i < 10; ++i)
                tapTab(2);
            compare(AppRouter.currentLocation, "/main/settings");
            compare(main.debugTapCount, 10);
            compare(AppRouter.depth, 0, "ten taps do not open the viewer");
            tapTab(2);
            compare(AppRouter.depth, 1, "the eleventh does");
            compare(main.debugTapCount, 0);
            verify(findChild(app.navigator, "logList") !== null);
            AppRouter.pop();
            tryCompare(AppRouter, "depth", 0);
            AppRouter.go("/main/users");
        }

        function test_6_pauseRestartsCount() {
            main.transitionDuration = 1;
            main.debugTapResetInterval = 200;
            for (let i = 0; i < 10; ++i)
                main.handleDebugTap();
            compare(main.debugTapCount, 10);
            wait(350);
            compare(main.debugTapCount, 0);
            main.handleDebugTap();
            compare(AppRouter.depth, 0);
            compare(main.debugTapCount, 1);
        }

        function test_7_modalCompletesWithValue() {
            app.navigator.sheetDuration = 1;
            const sheet = AppRouter.showAppModal(sheetContent, { greeting: "hello" });
            verify(sheet !== null);
            completedSpy.target = sheet;
            completedSpy.clear();
            compare(AppRouter.depth, 1);
            const content = sheet.content;
            compare(content.greeting, "hello");
            compare(content.modal, sheet);
            content.modal.close(42);
            content.modal.close(43); // a second close changes nothing
            completedSpy.wait(1000);
            compare(completedSpy.count, 1);
            compare(completedSpy.signalArguments[0][0], 42);
            compare(AppRouter.depth, 0);
        }

        function test_8_escapeClosesModal() {
            app.navigator.sheetDuration = 1;
            const sheet = AppRouter.showAppModal(sheetContent, {});
            completedSpy.target = sheet;
            completedSpy.clear();
            verify(sheet.activeFocus);
            keyClick(Qt.Key_Escape);
            completedSpy.wait(1000);
            compare(completedSpy.count, 1);
            compare(completedSpy.signalArguments[0][0], undefined);
        }

        // Named pages write "Open/Close route named …" into the log; the tabs write nothing.
        function test_9_navigationLog() {
            shell.clearLog();
            app.navigator.pageDuration = 1;
            AppRouter.go("/main/places");
            AppRouter.go("/main/users");
            compare(shell.logMessages().filter(m => m.indexOf("route named") >= 0).length, 0);
            AppRouter.push(sheetContent, { greeting: "hi" }, "Greeting");
            AppRouter.pop();
            tryCompare(AppRouter, "depth", 0);
            const routes = shell.logMessages().filter(m => m.indexOf("route named") >= 0);
            compare(routes, ["Open route named Greeting\nArguments: {\"greeting\":\"hi\"}",
                             "Close route named Greeting\nArguments: {\"greeting\":\"hi\"}"]);
        }
    
        // With a screen reader on, only the shown tab is in the window (a reader offers every
        // item of the window, shown or not); a tab left keeps its screen and state for its return.
        function test_zz_screenReaderSeesTheShownTabOnly() {
            main.transitionDuration = 1;
            AppRouter.go("/main/settings");
            tryVerify(() => !main.sliding && main.shownIndex === 2);
            shell.setAccessibilityActive(true);
            tryCompare(Providers, "accessibilityActive", true);
            const holder = i => main.pageAt(i).screenItem ? main.pageAt(i).screenItem.parent.parent
                                                          : null;
            const settings = main.pageAt(2).screenItem;
            verify(settings !== null);
            compare(holder(2).parent, main.pageAt(2));
            verify(holder(2).Window.window !== null);
            // The friends tab, made at the start and not shown, is out of the window.
            verify(main.pageAt(0).screenItem !== null);
            compare(holder(0).parent, null);
            compare(main.pageAt(0).screenItem.Window.window, null);

            AppRouter.go("/main/places");
            tryVerify(() => !main.sliding && main.shownIndex === 1);
            verify(main.pageAt(1).screenItem.Window.window !== null);
            compare(holder(2).parent, null);
            compare(settings.Window.window, null);

            AppRouter.go("/main/settings");
            tryVerify(() => !main.sliding && main.shownIndex === 2);
            compare(main.pageAt(2).screenItem, settings, "the same screen, with its state");
            verify(settings.Window.window !== null);
            compare(holder(1).parent, null);

            shell.setAccessibilityActive(false);
            tryCompare(Providers, "accessibilityActive", false);
            // Without a reader, hidden tabs stay in the window, invisible.
            compare(holder(1).parent, main.pageAt(1));
            verify(!main.pageAt(1).visible);
            AppRouter.go("/main/users");
            tryVerify(() => !main.sliding);
        }
    }
}
