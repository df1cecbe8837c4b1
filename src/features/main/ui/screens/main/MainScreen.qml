import QtQuick
import Hourlune

// The popover's one screen: the current tab above the navigation bar. Made once; it keeps its
// state (the hidden tap counter) across tab changes. A tab's screen is made when first shown and
// kept; a tab not shown is invisible, out of the Tab chain and, while a screen reader is on, out
// of the window.
FocusScope {
    id: screen

    objectName: "MAIN_SCREEN"

    property int topInset: 13
    property int bottomInset: 12
    // The tab slide; tests shorten it.
    property int transitionDuration: 1000
    // Quick taps on the settings tab: the eleventh opens the log viewer. A pause longer than
    // `debugTapResetInterval` starts the count again.
    property int debugTapCount: 0
    property int debugTapResetInterval: 1000
    readonly property int selectedIndex: {
        const location = AppRouter.currentLocation;
        if (location === "/main/users")
            return 0;
        if (location === "/main/places")
            return 1;
        return 2;
    }
    // The tab whose page is in place (it changes when a slide starts).
    property int shownIndex: -1
    readonly property bool sliding: pageRepeater.count > 0
                                    && [0, 1, 2].some(i => pageAt(i) && pageAt(i).sliding)
    readonly property var tabNames: [qsTranslate("AppLocalizations", "Friends"),
                                     qsTranslate("AppLocalizations", "Places"),
                                     qsTranslate("AppLocalizations", "Settings")]

    signal logViewerOpened

    function pageAt(index) {
        return pageRepeater.itemAt(index);
    }

    function handleDebugTap() {
        debugTapReset.stop();
        if (debugTapCount === 10) {
            debugTapCount = 0;
            openLogViewer();
            return;
        }
        debugTapCount += 1;
        debugTapReset.restart();
    }

    function openLogViewer() {
        AppRouter.push(Qt.resolvedUrl("LogViewer.qml"), {}, "LogViewer");
        logViewerOpened();
    }

    // Ctrl+F: the search of the shown tab, when it has one.
    function openSearch() {
        const page = pageAt(shownIndex);
        const item = page ? page.screenItem : null;
        if (item && typeof item.openSearch === "function")
            item.openSearch();
    }

    function selectTab(index) {
        if (index === 2)
            handleDebugTap();
        AppRouter.go(AppRouter.tabs[index]);
    }

    // Moves the pages for a change of location: the page of the tab left slides away from the
    // tab now shown, the new page slides in from the side of the previous location.
    function showLocation() {
        const current = AppRouter.tabIndex(AppRouter.currentLocation);
        const index = current < 0 ? 2 : current;
        if (index === shownIndex)
            return;
        const width = pages.width;
        if (shownIndex < 0) {
            pageAt(index).place(0);
            shownIndex = index;
            return;
        }
        const leaving = shownIndex;
        const previous = Math.max(0, AppRouter.tabIndex(AppRouter.previousLocation));
        pageAt(leaving).slide(0, index > leaving ? -width : width);
        pageAt(index).slide(previous > index ? -width : width, 0);
        shownIndex = index;
        Qt.callLater(focusShownTab);
    }

    // The keyboard focus goes to the tab now shown (Tab then starts at its first control),
    // unless it is on the tab bar, where a keyboard user chose the tab.
    function focusShownTab() {
        if (!screen.enabled || navbar.entryHasFocus)
            return;
        const page = pageAt(shownIndex);
        if (page && page.holder.parent)
            page.holder.forceActiveFocus();
    }

    Timer {
        id: debugTapReset
        interval: screen.debugTapResetInterval
        onTriggered: screen.debugTapCount = 0
    }

    // Start-up duty, once the first build is over and while the screen is still shown.
    Timer {
        id: startUp
        interval: 0
        running: true
        onTriggered: {
            if (screen.visible)
                Providers.startPlaces();
        }
    }

    Connections {
        target: AppRouter
        function onCurrentLocationChanged() {
            screen.showLocation();
        }
    }

    Shortcut {
        sequences: [StandardKey.Find]
        enabled: screen.enabled && AppRouter.depth === 0
        onActivated: screen.openSearch()
    }

    Component.onCompleted: showLocation()

    // A scope of its own: the page taking the focus as it comes in does not take it from the
    // tab bar when the tab was chosen with the keyboard.
    FocusScope {
        id: pages
        focus: true
        anchors.top: parent.top
        anchors.topMargin: screen.topInset
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: navbar.top
        clip: true

        Repeater {
            id: pageRepeater
            model: [Qt.resolvedUrl("UsersScreen.qml"), Qt.resolvedUrl("PlacesScreen.qml"),
                    Qt.resolvedUrl("SettingsScreen.qml")]

            // One tab page: its screen is made the first time it is shown and kept after.
            Item {
                id: page

                required property int index
                required property url modelData
                property real from: 0
                property real to: 0
                property real progress: 1
                readonly property bool sliding: slideAnimation.running
                readonly property bool inPlace: index === screen.shownIndex && !sliding
                readonly property alias screenItem: loader.item
                readonly property alias holder: holder

                function place(position) {
                    slideAnimation.stop();
                    from = position;
                    to = position;
                    progress = 1;
                    loader.active = true;
                }
                function slide(start, end) {
                    loader.active = true;
                    slideAnimation.stop();
                    from = start;
                    to = end;
                    progress = 0;
                    slideAnimation.start();
                }

                objectName: "tabPage" + index
                width: pages.width
                height: pages.height
                x: from + (to - from) * Curves.smooth(progress)
                visible: loader.active && (index === screen.shownIndex || sliding)
                enabled: index === screen.shownIndex

                NumberAnimation {
                    id: slideAnimation
                    target: page
                    property: "progress"
                    from: 0
                    to: 1
                    duration: screen.transitionDuration
                }

                // A screen reader reads every item in the window, shown or not: while a screen
                // reader is on, the screen of a tab not shown leaves the window (and keeps its
                // state) until the tab shows again.
                FocusScope {
                    id: holder
                    objectName: "tabHolder" + page.index
                    parent: page.visible || !Providers.accessibilityActive ? page : null
                    width: page.width
                    height: page.height
                    focus: page.index === screen.shownIndex

                    Loader {
                        id: loader
                        anchors.fill: parent
                        active: false
                        source: page.modelData
                        focus: true
                    }
                }
            }
        }
    }

    AppNavbar {
        id: navbar
        objectName: "navbar"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        selectedIndex: screen.selectedIndex
        items: [
            AppNavbarItem {
                icon: "qrc:/Hourlune/icons/users.svg"
                name: screen.tabNames[0]
            },
            AppNavbarItem {
                icon: "qrc:/Hourlune/icons/globe_asia_australia.svg"
                name: screen.tabNames[1]
            },
            AppNavbarItem {
                icon: "qrc:/Hourlune/icons/cog_8_tooth.svg"
                name: screen.tabNames[2]
            }
        ]
        onChange: index => screen.selectTab(index)
    }
}
