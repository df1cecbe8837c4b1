import QtQuick
import QtQuick.Controls
import QtTest
import Hourlune

// The settings tab over the real settings store and the root's reactions to it: switches,
// theme, links, version, background, haptics.
Item {
    id: top
    width: 360
    height: 640

    Application {
        id: app
        anchors.fill: parent
    }

    SignalSpy {
        id: themeSpy
        signalName: "stateChanged"
    }
    SignalSpy {
        id: settingsSpy
        signalName: "stateChanged"
    }

    TestCase {
        name: "Settings"
        when: windowShown

        property Item screen: null
        property var opened: []

        function initTestCase() {
            app.mainScreen.transitionDuration = 1;
            AppRouter.go("/main/settings");
            tryVerify(() => app.mainScreen.pageAt(2).screenItem !== null);
            screen = app.mainScreen.pageAt(2).screenItem;
            screen.openUrl = url => opened.push(url);
            // Restored and ready: the first save follows every later change.
            tryVerify(() => Providers.themeBloc.themeId === "default");
        }

        function row(name) {
            const item = findChild(screen, name);
            verify(item !== null, name);
            return item;
        }

        function stored() {
            const text = shell.storedSettings();
            return text === "" ? {} : JSON.parse(text);
        }

        function test_rowsAndTexts() {
            compare(row("hapticSwitch").title, "Haptic feedback");
            // Linux has no haptic hardware: the row is not offered, to sight or screen readers.
            verify(!Haptics.available);
            verify(!row("hapticSwitch").visible);
            verify(shell.accessibleNames(screen).indexOf("Haptic feedback") < 0);
            shell.setHapticsAvailable(true);
            verify(row("hapticSwitch").visible);
            verify(shell.accessibleNames(screen).indexOf("Haptic feedback") >= 0);
            shell.setHapticsAvailable(false);
            verify(!row("hapticSwitch").visible);
            compare(row("relativeOffsetSwitch").title, "Relative timezone offset");
            compare(row("clockChangeNoticeSwitch").title, "Notify before clock changes");
            verify(row("clockChangeNoticeSwitch").value);
            compare(row("launchAtLoginSwitch").title, "Launch at login");
            verify(row("launchAtLoginSwitch").visible);
            compare(row("transparentSwitch").title, "Transparent background");
            compare(row("themeSelector").title, "Theme");
            compare(row("themeSelector").selectedTitle, "Default");
            compare(row("feedbackButton").title, "Feedback");
            compare(row("featuresButton").title, "Request & Vote features");
            compare(row("versionText").text, "Version: " + Providers.version);
            verify(/^Version: \d+\.\d+\.\d+\+\d+$/.test(row("versionText").text),
                   row("versionText").text);
            // Secondary text in the variant's secondary colour, not a faint foreground.
            verify(Qt.colorEqual(row("versionText").color, AppTheme.secondary),
                   row("versionText").color);
            // The theme options in the table's order, by name.
            const titles = row("themeSelector").options.map(o => o.title);
            compare(titles[0], "Default");
            verify(titles.indexOf("Nord") > 0);
        }

        // Each switch sends its change to the settings container, which stores it.
        function test_switches_data() {
            return [
                { tag: "haptic", row: "hapticSwitch", key: "enabled_haptic_feedback",
                  property: "enabledHapticFeedback" },
                { tag: "relative", row: "relativeOffsetSwitch", key: "relative_timezone_offset",
                  property: "relativeTimezoneOffset" },
                { tag: "launch", row: "launchAtLoginSwitch", key: "launch_at_start",
                  property: "launchAtStart" },
                { tag: "transparent", row: "transparentSwitch", key: "transparent_background",
                  property: "transparentBackground" },
                { tag: "clock-change notice", row: "clockChangeNoticeSwitch",
                  key: "notify_clock_changes", property: "notifyClockChanges" },
            ];
        }
        function test_switches(data) {
            shell.setHapticsAvailable(data.row === "hapticSwitch");
            const bloc = Providers.settingsBloc;
            const item = row(data.row);
            const before = bloc[data.property];
            compare(item.value, before);
            // Earlier cases re-lay the page out (language, theme): click only once it has settled
            // and been drawn, so press and release land on the same switch.
            tryVerify(() => !screen.flickable.moving);
            waitForRendering(screen);
            mouseClick(item, item.width - 30, item.height / 2); // the switch itself
            tryCompare(bloc, data.property, !before);
            compare(item.value, !before);
            tryVerify(() => stored()[data.key] === !before, 2000,
                      JSON.stringify(stored()));
            mouseClick(item, 80, item.height / 2); // a tap on the row toggles too
            tryCompare(bloc, data.property, before);
            tryVerify(() => stored()[data.key] === before, 2000);
            shell.setHapticsAvailable(false);
        }

        function test_hapticsFollowSetting() {
            const bloc = Providers.settingsBloc;
            compare(Haptics.enabled, bloc.enabledHapticFeedback);
            const flipped = !bloc.enabledHapticFeedback;
            bloc.change("enabled_haptic_feedback", flipped);
            tryCompare(Haptics, "enabled", flipped);
            bloc.change("enabled_haptic_feedback", true);
            tryCompare(Haptics, "enabled", true);
        }

        // The time format row offers the three forms, 24-hour first (the default); a choice from
        // its menu is stored and every clock follows it, the places header included.
        function test_timeFormat() {
            const selector = row("timeFormatSelector");
            const bloc = Providers.settingsBloc;
            compare(selector.title, "Time format");
            compare(selector.options.map(o => o.title), ["24-hour", "12-hour", "As the system"]);
            compare(bloc.timeFormat, "24h");
            compare(selector.selectedTitle, "24-hour");
            compare(ClockFormat.mode, "24h");
            verify(shell.accessibleNames(screen).indexOf("Time format") >= 0);

            tryVerify(() => !screen.flickable.moving);
            waitForRendering(screen);
            mouseClick(selector, selector.width / 2, selector.height / 2);
            tryVerify(() => selector.menu.opened);
            compare(selector.menu.count, 3);
            tryVerify(() => !selector.menu.guarding); // past the double-click time
            const item = selector.menu.itemAt(1);
            mouseClick(item, item.width / 2, item.height / 2);
            tryCompare(bloc, "timeFormat", "12h");
            compare(ClockFormat.mode, "12h");
            compare(selector.selectedTitle, "12-hour");
            tryVerify(() => stored().time_format === "12h", 2000, JSON.stringify(stored()));

            // The places header shows the moment with its day period.
            AppRouter.go("/main/places");
            tryVerify(() => app.mainScreen.pageAt(1).screenItem !== null);
            const clock = findChild(app.mainScreen.pageAt(1).screenItem, "headerClock");
            verify(clock !== null);
            tryVerify(() => /^\d{1,2}:\d\d [AP]M$/.test(clock.shown), 1000, clock.shown);
            bloc.change("time_format", "24h");
            tryVerify(() => /^\d\d:\d\d$/.test(clock.shown), 1000, clock.shown);
            AppRouter.go("/main/settings");
            tryVerify(() => !app.mainScreen.sliding);
            tryVerify(() => stored().time_format === "24h", 2000);
        }

        function test_themeChoice() {
            const selector = row("themeSelector");
            themeSpy.target = Providers.themeBloc;
            settingsSpy.target = Providers.settingsBloc;
            themeSpy.clear();
            settingsSpy.clear();
            selector.changed("default"); // the active theme: nothing is sent
            wait(50);
            compare(themeSpy.count, 0);
            compare(settingsSpy.count, 0);

            selector.changed("nord");
            tryCompare(Providers.themeBloc, "themeId", "nord");
            tryCompare(AppTheme, "themeId", "nord");
            compare(selector.selectedTitle, "Nord");
            tryVerify(() => stored().selected_theme === "nord", 2000, JSON.stringify(stored()));
            // The colours move to Nord's light variant over 200 ms.
            tryVerify(() => Qt.colorEqual(AppTheme.background, "#EFF1F5"), 1000);

            selector.changed("default");
            tryCompare(AppTheme, "themeId", "default");
            tryVerify(() => stored().selected_theme === "default", 2000);
        }

        // The menu lists the themes; picking one from it works like the selector's signal.
        function test_themeMenu() {
            const selector = row("themeSelector");
            mousePress(selector, selector.width / 2, selector.height / 2);
            mouseRelease(selector, selector.width / 2, selector.height / 2);
            tryVerify(() => selector.menu.opened);
            compare(selector.menu.count, Providers.themeBloc.themes.length);
            selector.menu.itemAt(0).triggered();
            selector.menu.close();
            compare(Providers.themeBloc.themeId, "default");
        }

        function test_helpLinks() {
            opened = [];
            // Both rows sit below the fold of the page: tapped as the row's tap.
            row("feedbackButton").tap();
            row("featuresButton").tap();
            compare(opened, [
                "mailto:support@example.test?subject=Hourlune%20feedback%2Fbugs",
                "https://feedback.example.test/board?boardToken=0f8fad5b-d9cb-469f-a165-70867728950e&ssoToken="
            ]);
        }

        // Entries with nothing configured behind them are gone for a screen reader too, not
        // merely hidden from sight; the card goes when both are.
        function test_unconfiguredHelpEntriesLeaveTheAccessibilityTree() {
            const mail = screen.supportMailUrl;
            const board = screen.feedbackBoardUrl;
            let names = shell.accessibleNames(screen);
            verify(names.indexOf("Feedback") >= 0, JSON.stringify(names));
            verify(names.indexOf("Request & Vote features") >= 0);
            screen.supportMailUrl = "";
            names = shell.accessibleNames(screen);
            verify(names.indexOf("Feedback") < 0, JSON.stringify(names));
            verify(names.indexOf("Request & Vote features") >= 0, JSON.stringify(names));
            verify(names.indexOf("HELP & SUPPORT") >= 0, JSON.stringify(names));
            screen.feedbackBoardUrl = "";
            names = shell.accessibleNames(screen);
            verify(names.indexOf("Request & Vote features") < 0, JSON.stringify(names));
            verify(names.indexOf("HELP & SUPPORT") < 0, JSON.stringify(names));
            verify(names.indexOf("Theme") >= 0, JSON.stringify(names));
            screen.supportMailUrl = mail;
            screen.feedbackBoardUrl = board;
            names = shell.accessibleNames(screen);
            verify(names.indexOf("Feedback") >= 0, JSON.stringify(names));
        }

        // A double click on a help row opens its link once; a click after the double-click time
        // opens it again.
        function test_doubleClickOnLinks_data() {
            return [
                { tag: "feedback", row: "feedbackButton" },
                { tag: "features", row: "featuresButton" },
            ];
        }
        function test_doubleClickOnLinks(data) {
            opened = [];
            // Apart from the click of the test before, or its press would pair up with this one.
            wait(Qt.styleHints.mouseDoubleClickInterval + 20);
            const item = row(data.row);
            screen.flickable.contentY = screen.flickable.contentHeight - screen.flickable.height;
            tryVerify(() => !screen.flickable.moving);
            waitForRendering(screen);
            const y = item.mapToItem(screen, 0, 0).y;
            verify(y > 0 && y + item.height < screen.height, "row on screen at " + y);
            mouseDoubleClickSequence(item, 80, item.height / 2);
            compare(opened.length, 1, JSON.stringify(opened));
            wait(Qt.styleHints.mouseDoubleClickInterval + 20);
            mouseClick(item, 80, item.height / 2);
            compare(opened.length, 2);
            screen.flickable.contentY = 0;
        }

        function test_transparentBackground() {
            const background = findChild(app, "contentBackground");
            const bloc = Providers.settingsBloc;
            bloc.change("transparent_background", true);
            tryVerify(() => background.color.a === 0);
            bloc.change("transparent_background", false);
            tryVerify(() => Qt.colorEqual(background.color, AppTheme.background));
        }

        function test_darkSystem_data() {
            return [
                { tag: "default", theme: "default", light: "#F4EBDF", dark: "#100F13" },
                { tag: "matrix", theme: "matrix", light: "#E4F2E0", dark: "#010600" },
            ];
        }
        function test_darkSystem(data) {
            AppTheme.transitionDuration = 0;
            Providers.themeBloc.change(data.theme);
            tryCompare(AppTheme, "themeId", data.theme);
            shell.setSystemDark(true);
            tryCompare(AppTheme, "systemDark", true);
            verify(AppTheme.dark);
            verify(Qt.colorEqual(AppTheme.background, data.dark), AppTheme.background);
            compare(AppTheme.material.theme, 1);
            shell.setSystemDark(false);
            tryCompare(AppTheme, "systemDark", false);
            verify(Qt.colorEqual(AppTheme.background, data.light), AppTheme.background);
            Providers.themeBloc.change("default");
            AppTheme.transitionDuration = 200;
        }

        // A press on an empty area takes the focus from a text field.
        function test_clickOnEmptyAreaEndsEditing() {
            const field = fieldComponent.createObject(screen, { x: 0, y: 300, width: 200 });
            field.forceActiveFocus();
            verify(field.activeFocus);
            mouseClick(app, 180, 6); // the top inset: no control there
            verify(!field.activeFocus);
            field.destroy();
        }

        // The scroll bar shows only when the page is taller than the popover, beside the cards
        // and never over them; a wheel turn on a page that fits shows none.
        function test_scrollBar() {
            const bar = screen.scrollBar;
            const card = row("settingsCard");
            top.height = 1000;
            tryVerify(() => !screen.overflows);
            mouseWheel(screen, 100, 300, 0, -120);
            wait(50);
            verify(!bar.visible, "no bar on a page that fits");

            top.height = 420;
            tryVerify(() => screen.overflows);
            mouseWheel(screen, 100, 300, 0, -120);
            tryVerify(() => bar.visible && bar.contentItem.opacity > 0);
            const barLeft = bar.mapToItem(screen, 0, 0).x;
            const cardRight = card.mapToItem(screen, card.width, 0).x;
            verify(barLeft >= cardRight, "bar at " + barLeft + ", cards end at " + cardRight);
            top.height = 1000;
            tryVerify(() => !screen.overflows);
            top.height = 640;
            screen.flickable.contentY = 0;
        }

        function test_russian() {
            Providers.language = "ru";
            tryCompare(row("hapticSwitch"), "title", "Вибрация");
            compare(row("relativeOffsetSwitch").title, "Относительный часовой пояс");
            compare(row("timeFormatSelector").title, "Формат времени");
            compare(row("timeFormatSelector").options.map(o => o.title),
                    ["24 часа", "12 часов", "Как в системе"]);
            compare(row("clockChangeNoticeSwitch").title, "Предупреждать о переводе часов");
            compare(row("launchAtLoginSwitch").title, "Запускать при старте системы");
            compare(row("transparentSwitch").title, "Прозрачный фон");
            compare(row("themeSelector").title, "Тема");
            compare(row("feedbackButton").title, "Обратная связь");
            compare(row("featuresButton").title, "Сообщить о неисправности");
            compare(row("serverAddressLabel").text, "Адрес сервера");
            compare(row("serverAddressConnect").text, "Подключиться");
            // Theme names do not change with the language.
            compare(row("themeSelector").selectedTitle, "Default");
            compare(row("versionText").text, "Версия: " + Providers.version);
            compare(app.mainScreen.tabNames, ["Друзья", "Места", "Настройки"]);
            Providers.language = "en";
            tryCompare(row("hapticSwitch"), "title", "Haptic feedback");
            compare(app.mainScreen.tabNames, ["Friends", "Places", "Settings"]);
        }
    }

    Component {
        id: fieldComponent
        TextField {}
    }
}
