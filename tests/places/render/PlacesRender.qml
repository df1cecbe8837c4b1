import QtQuick
import Hourlune
import "../qml"

// The places tab and the search screen over fixed data, for the render test.
Rectangle {
    id: scene

    property bool dark: false
    // "places", "dial", "focus", "lift", "days", "search-results", "search-none", "search-error",
    // "set-my-place", "twelve-hour" (the cards in the 12-hour form), "menu" (a card's menu open)
    property string page: "places"
    readonly property QtObject theme: dark ? darkTheme : lightTheme
    readonly property bool searching: page.indexOf("search") === 0 || page === "set-my-place"

    readonly property var usualPlaces: [
        { id: "a", name: "Moscow", description: "Moscow, Russia", timezone: "Europe/Moscow" },
        { id: "b", name: "Kathmandu", description: "Bagmati Province, Nepal",
          timezone: "Asia/Kathmandu" },
        { id: "c", name: "St. John's", description: "", timezone: "America/St_Johns" },
        { id: "d", name: "San Francisco", description: "California, United States",
          timezone: "America/Los_Angeles" },
        { id: "e", name: "Tokyo", description: "Japan", timezone: "Asia/Tokyo" }
    ]
    // Saturday 24 October 2026, 23:30 in Berlin: the night the clocks go back in Europe.
    readonly property var dayPlaces: [
        { id: "f", name: "London", description: "England, United Kingdom",
          timezone: "Europe/London" },
        { id: "g", name: "Apia", description: "Tuamasaga, Samoa", timezone: "Pacific/Apia" },
        { id: "h", name: "Pago Pago", description: "Eastern District, American Samoa",
          timezone: "Pacific/Pago_Pago" },
        { id: "i", name: "Lord Howe Island", description: "New South Wales, Australia",
          timezone: "Australia/Lord_Howe" },
        { id: "j", name: "Honolulu", description: "Hawaii, United States",
          timezone: "Pacific/Honolulu" }
    ]

    function prepare() {
        clock.reset();
        ClockFormat.mode = page === "twelve-hour" || page === "menu" ? "12h" : "24h";
        places.places = page === "days" ? dayPlaces : usualPlaces;
        if (page === "days")
            clock.tick(Date.UTC(2026, 9, 24, 21, 30) - clock.currentTime.getTime());
        clock.apply(page === "dial" ? -2700 : 0);
        if (!searching) {
            const view = placesLoader.item;
            view.cards.dragFrom = -1;
            view.cards.dragTarget = -1;
            view.cards.dragDy = 0;
            view.cards.lift = 0;
            view.cards.closeOpen();
            for (let i = 0; i < view.cards.count; ++i) {
                const entry = view.cards.entry(i);
                if (!entry)
                    continue;
                entry.wrapper.offset = 0;
                const menu = entry.wrapper.card.menu.menu;
                if (menu)
                    menu.close();
            }
            view.scroll.contentY = view.scroll.originY;
            if (page === "dial") {
                // Down to "Add new place", clear of the dial (scrolling closes slid cards).
                view.scroll.contentY = view.scroll.originY + view.scroll.contentHeight - view.scroll.height;
                view.cards.entry(1).wrapper.open();
            }
            if (page === "focus") {
                // The keyboard: one card asks to delete, with the focus on its action.
                view.cards.entry(1).wrapper.forceActiveFocus();
                view.cards.entry(3).wrapper.askToDelete();
            }
            if (page === "menu") {
                // Kathmandu's menu, opened from the keyboard.
                view.cards.entry(1).wrapper.forceActiveFocus();
                view.cards.entry(1).wrapper.card.menu.openFromKeyboard();
            }
            if (page === "lift") {
                // Kathmandu lifted and dragged half a card down, over St. John's.
                view.cards.startReorder(1);
                view.cards.moveReorder(40);
            }
            return;
        }
        searchFixture.mode = page === "search-none" ? "none"
                                                   : page === "search-error" ? "fail" : "hits";
        const screen = searchLoader.item;
        screen.field.text = "";
        screen.field.forceActiveFocus();
        screen.field.text = page === "search-none" ? "Qwxz" : "Lon";
    }

    width: 360
    height: 640
    color: theme.background

    QtObject {
        id: lightTheme
        property string name: "Default light"
        property bool dark: false
        property color primary: "#100F13"
        property color foreground: "#100F13"
        property color background: "#F4EBDF"
        property color danger: "#B10000"
        property color secondary: "#595552"
        property real backgroundOpacity: 0.95
        property real inactiveOpacity: 0.5
        property real radius: 10
        property int duration: 100
    }
    QtObject {
        id: darkTheme
        property string name: "Default dark"
        property bool dark: true
        property color primary: "#F4EBDF"
        property color foreground: "#F4EBDF"
        property color background: "#100F13"
        property color danger: "#FF6868"
        property color secondary: "#9B9794"
        property real backgroundOpacity: 0.95
        property real inactiveOpacity: 0.5
        property real radius: 10
        property int duration: 100
    }

    FakeAppBloc {
        id: clock
    }
    FakeSettingsBloc {
        id: settings
        relativeTimezoneOffset: true
    }
    FakePlacesBloc {
        id: places
        currentUserPlace: ({ id: "me", name: "Berlin", description: "Germany",
                             timezone: "Europe/Berlin" })
        places: scene.usualPlaces
    }

    Loader {
        id: placesLoader
        anchors.fill: parent
        active: !scene.searching
        sourceComponent: PlacesView {
            theme: scene.theme
            placesBloc: places
            appBloc: clock
            settingsBloc: settings
        }
    }
    Loader {
        id: searchLoader
        anchors.fill: parent
        active: scene.searching
        sourceComponent: SearchLocationsScreen {
            theme: scene.theme
            placesBloc: searchFixture.placesBloc
            purpose: scene.page === "set-my-place" ? "home" : "add"
        }
    }
}
