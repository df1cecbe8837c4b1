import QtQuick
import QtTest
import Hourlune

// The header's place is a button: it opens the search as "Set my place"; the place chosen there
// is the user's own until "Use my location" clears it. The places state is the real one, with
// no location service and the system in Asia/Tokyo.
TestCase {
    id: testCase
    name: "MyPlace"
    when: windowShown
    width: 360
    height: 640
    visible: true

    readonly property QtObject bloc: searchFixture.placesBloc
    property var screen: null
    property int opened: 0

    Component {
        id: screenComponent
        SearchLocationsScreen {
            width: 360
            height: 640
            z: 10
        }
    }

    Component {
        id: cardComponent
        PlaceCard {
            width: 360
        }
    }

    FakeAppBloc { id: clock }
    FakeSettingsBloc { id: settings }

    PlacesView {
        id: view
        width: 360
        height: 640
        placesBloc: testCase.bloc
        appBloc: clock
        settingsBloc: settings
        openSearch: purpose => {
            ++testCase.opened;
            testCase.screen = createTemporaryObject(screenComponent, testCase,
                                                    { placesBloc: testCase.bloc, purpose: purpose });
            testCase.screen.controller.debounceMs = 30;
            testCase.screen.closed.connect(() => testCase.screen.visible = false);
            return testCase.screen;
        }
    }

    function init() {
        searchFixture.reset();
        searchFixture.useRussian(false);
        bloc.useDeviceLocation();
        bloc.checkSystemZone();
        clock.reset();
        opened = 0;
        screen = null;
        view.searchSheet = null;
        tryCompare(view.header, "mode", "place");
        tryCompare(findChild(view.header, "userPlaceName"), "text", "Tokyo");
        tryCompare(searchFixture, "storedChoice", "");
    }

    function placeButton() {
        return findChild(view.header, "userPlaceButton");
    }

    // 12:00 UTC on 15 January: 21:00 in Tokyo.
    function test_headerShowsTheZonesCityWithItsOffset() {
        compare(findChild(view.header, "userPlaceOffset").text, "UTC+9");
        compare(findChild(view.header, "headerClock").shown, "21:00");
        const button = placeButton();
        compare(button.Accessible.role, Accessible.Button);
        compare(button.Accessible.name, "Tokyo, UTC+9");
        compare(button.Accessible.description, "Set my place");
        // The first stop of the keyboard, with its ring.
        view.forceActiveFocus();
        keyClick(Qt.Key_Tab);
        verify(button.activeFocus);
        verify(button.focusRingShown);
        // No permission to ask for here: neither the button nor the message.
        verify(!findChild(view.header, "requestPermission"));
        verify(!findChild(view.header, "deniedForever"));
    }

    function test_activatingTheHeaderSetsMyPlace_data() {
        return [
            { tag: "click" },
            { tag: "Enter" },
            { tag: "Space" },
            { tag: "accessible press" }
        ];
    }
    function test_activatingTheHeaderSetsMyPlace(data) {
        const button = placeButton();
        if (data.tag === "click") {
            mouseClick(button);
        } else if (data.tag === "accessible press") {
            button.Accessible.pressAction();
        } else {
            button.forceActiveFocus(Qt.TabFocusReason);
            keyClick(data.tag === "Enter" ? Qt.Key_Return : Qt.Key_Space);
        }
        compare(opened, 1);
        verify(screen);
        compare(screen.purpose, "home");
        compare(screen.Accessible.name, "Set my place");
        const title = findChild(screen, "searchTitle");
        verify(title.visible);
        compare(title.text, "Set my place");
        verify(findChild(screen, "useMyLocation").visible);
        tryVerify(() => screen.field.activeFocus);

        keyTyper.type(screen.field, "Lon");
        tryVerify(() => screen.resultsShown, 2000);
        mouseClick(screen.hits.itemAt(0));
        tryCompare(findChild(view.header, "userPlaceName"), "text", "London", 2000);
        verify(bloc.isUserPlaceChosen);
        compare(findChild(view.header, "userPlaceDescription").text, "England, United Kingdom");
        compare(findChild(view.header, "userPlaceOffset").text, "UTC");
        // The header's clock shows the time there.
        compare(findChild(view.header, "headerClock").shown, "12:00");
        tryCompare(searchFixture, "storedChoice", "London");
        // Not a card of the list.
        compare(searchFixture.placeCount, 0);

        // A change of the system zone does not move the place the user set.
        bloc.checkSystemZone();
        compare(findChild(view.header, "userPlaceName").text, "London");
    }

    function test_useMyLocationClearsTheChoice() {
        mouseClick(placeButton());
        keyTyper.type(screen.field, "Lon");
        tryVerify(() => screen.resultsShown, 2000);
        keyClick(Qt.Key_Return);
        tryCompare(searchFixture, "storedChoice", "London", 2000);
        tryCompare(findChild(view.header, "userPlaceName"), "text", "London");

        view.searchSheet = null;
        mouseClick(placeButton());
        compare(opened, 2);
        // From the keyboard: Tab from the field reaches "Cancel", then "Use my location".
        tryVerify(() => screen.field.activeFocus);
        keyClick(Qt.Key_Tab);
        keyClick(Qt.Key_Tab);
        const use = findChild(screen, "useMyLocation");
        verify(use.activeFocus);
        keyClick(Qt.Key_Return);
        verify(screen.closing);
        verify(!bloc.isUserPlaceChosen);
        tryCompare(findChild(view.header, "userPlaceName"), "text", "Tokyo");
        tryCompare(searchFixture, "storedChoice", "");
        compare(findChild(view.header, "headerClock").shown, "21:00");
    }

    // "Add new place" still opens the plain search, and its hit becomes a card.
    function test_addingAPlaceIsUnchanged() {
        mouseClick(view.addButton);
        compare(screen.purpose, "add");
        verify(!findChild(screen, "searchTitle").visible);
        verify(!findChild(screen, "useMyLocation").visible);
        compare(screen.Accessible.name, "Search");
    }

    function test_russianTexts() {
        searchFixture.useRussian(true);
        mouseClick(placeButton());
        compare(findChild(screen, "searchTitle").text, "Выбрать своё место");
        compare(findChild(screen, "useMyLocation").text, "Использовать геопозицию");
        compare(placeButton().Accessible.description, "Выбрать своё место");
        searchFixture.useRussian(false);
    }

    // The day words and the clock change line in both languages (the device is in Berlin).
    function test_dayAndClockChangeWords_data() {
        return [
            { tag: "tomorrow", zone: "Pacific/Apia",
              utc: Date.UTC(2026, 9, 21, 12, 0), en: ["Tomorrow", ""], ru: ["Завтра", ""] },
            { tag: "yesterday", zone: "Pacific/Pago_Pago", utc: Date.UTC(2026, 11, 15, 9, 0),
              en: ["Yesterday", ""], ru: ["Вчера", ""] },
            { tag: "back on Sunday", zone: "Europe/London", utc: Date.UTC(2026, 9, 21, 12, 0),
              en: ["", "Clocks go back 1 h on Sun"],
              ru: ["", "Часы переведут назад на 1 ч в воскресенье"] },
            { tag: "forward tomorrow", zone: "Europe/Berlin", utc: Date.UTC(2026, 2, 28, 12, 0),
              en: ["", "Clocks go forward 1 h tomorrow"],
              ru: ["", "Часы переведут вперёд на 1 ч завтра"] },
            // A week ahead on today's weekday is next week's, not today's.
            { tag: "back a week ahead, Sunday", zone: "Australia/Sydney",
              utc: Date.UTC(2027, 2, 28, 2, 0),
              en: ["", "Clocks go back 1 h next Sun"],
              ru: ["", "Часы переведут назад на 1 ч в следующее воскресенье"] },
            { tag: "forward a week ahead, Friday", zone: "Asia/Jerusalem",
              utc: Date.UTC(2027, 2, 19, 10, 0),
              en: ["", "Clocks go forward 1 h next Fri"],
              ru: ["", "Часы переведут вперёд на 1 ч в следующую пятницу"] },
            { tag: "back in six days", zone: "Australia/Sydney",
              utc: Date.UTC(2027, 2, 29, 2, 0),
              en: ["", "Clocks go back 1 h on Sun"],
              ru: ["", "Часы переведут назад на 1 ч в воскресенье"] },
            { tag: "half an hour back today", zone: "Australia/Lord_Howe",
              utc: Date.UTC(2026, 3, 4, 14, 0),
              en: ["Tomorrow", "Clocks go back 30 min today"],
              ru: ["Завтра", "Часы переведут назад на 30 мин сегодня"] }
        ];
    }
    function test_dayAndClockChangeWords(data) {
        const c = createTemporaryObject(cardComponent, testCase, {
            place: { id: "x", name: "X", description: "", timezone: data.zone },
            time: new Date(data.utc) });
        for (const language of ["en", "ru"]) {
            searchFixture.useRussian(language === "ru");
            const expected = data[language];
            compare(findChild(c, "dayWord").text, expected[0], language);
            compare(findChild(c, "clockChange").text, expected[1], language);
            compare(findChild(c, "clockChange").visible, expected[1] !== "");
        }
        searchFixture.useRussian(false);
    }
}
