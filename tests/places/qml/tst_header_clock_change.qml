import QtQuick
import QtQuick.Controls
import QtTest
import Hourlune

// The header says when the own place's clocks change, in the very words of the cards.
TestCase {
    id: testCase
    name: "HeaderClockChange"
    when: windowShown
    width: 360
    height: 640
    visible: true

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

    function at(utc) {
        clock.currentTime = new Date(utc);
        clock.stateChanged();
    }
    function line() {
        return findChild(view.header, "userPlaceClockChange");
    }
    function placeButton() {
        return findChild(view.header, "userPlaceButton");
    }

    function init() {
        clock.reset();
        placesBloc.permission = "granted";
        placesBloc.isUserLocationLoading = false;
        placesBloc.hasPermissionFlow = false;
    }
    function cleanup() {
        searchFixture.useRussian(false);
    }

    function test_line_data() {
        return [
            { tag: "back on Sunday", zone: "Europe/London", utc: Date.UTC(2026, 9, 21, 12, 0),
              en: "Clocks go back 1 h on Sun", ru: "Часы переведут назад на 1 ч в воскресенье" },
            { tag: "forward tomorrow", zone: "Europe/Berlin", utc: Date.UTC(2026, 2, 28, 12, 0),
              en: "Clocks go forward 1 h tomorrow", ru: "Часы переведут вперёд на 1 ч завтра" },
            { tag: "no change this week", zone: "Europe/Berlin", utc: Date.UTC(2026, 0, 15, 12, 0),
              en: "", ru: "" },
            { tag: "a zone that never changes", zone: "Asia/Tokyo",
              utc: Date.UTC(2026, 9, 21, 12, 0), en: "", ru: "" },
        ];
    }
    function test_line(data) {
        placesBloc.places = [{ id: "card", name: "Same", description: "", timezone: data.zone }];
        placesBloc.currentUserPlace = { id: "me", name: "Home", description: "",
                                        timezone: data.zone };
        at(data.utc);
        const card = view.cards.entry(0).wrapper.card;
        for (const language of ["en", "ru"]) {
            searchFixture.useRussian(language === "ru");
            tryCompare(line(), "text", data[language], 1000, language);
            compare(line().text, card.clockChangeText, "the cards' words");
            compare(line().visible, data[language] !== "");
            if (data[language] !== "")
                verify(placeButton().Accessible.name.endsWith(", " + data[language]),
                       placeButton().Accessible.name);
        }
    }

    // A line cut short beside the clock (Russian words are long) reads in full on hover.
    function test_cutLineShowsInFullOnHover() {
        placesBloc.places = [];
        placesBloc.currentUserPlace = { id: "me", name: "Berlin", description: "Germany",
                                        timezone: "Europe/Berlin" };
        at(Date.UTC(2026, 9, 24, 12, 0));
        searchFixture.useRussian(true);
        tryCompare(line(), "text", "Часы переведут назад на 1 ч завтра");
        verify(line().truncated);
        const button = placeButton();
        mouseMove(button, button.width / 2, button.height / 2);
        tryVerify(() => button.ToolTip.visible, 3000);
        compare(button.ToolTip.text, "Часы переведут назад на 1 ч завтра");
        mouseMove(view, 180, 400);
        tryVerify(() => !button.ToolTip.visible, 3000);
    }

    // The dial moves the header's line with every clock: turned past the change, it goes.
    function test_followsTheDial() {
        placesBloc.places = [];
        placesBloc.currentUserPlace = { id: "me", name: "London", description: "",
                                        timezone: "Europe/London" };
        at(Date.UTC(2026, 9, 24, 12, 0));
        compare(line().text, "Clocks go back 1 h tomorrow");
        clock.apply(24 * 3600);
        tryCompare(line(), "text", "", 1000);
        clock.apply(0);
        tryCompare(line(), "text", "Clocks go back 1 h tomorrow", 1000);
    }
}
