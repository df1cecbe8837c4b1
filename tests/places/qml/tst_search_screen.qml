import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "SearchLocationsScreen"
    when: windowShown
    width: 360
    height: 640
    visible: true

    Component {
        id: screenComponent
        SearchLocationsScreen {
            width: 360
            height: 640
        }
    }

    property var screen: null
    property int closes: 0

    // The app's sheets, for the clicks that land while a sheet slides away.
    Navigator {
        id: navigator
        width: 360
        height: 640
        z: 10
    }

    function init() {
        searchFixture.reset();
        searchFixture.useRussian(false);
        closes = 0;
        screen = createTemporaryObject(screenComponent, testCase,
                                       { placesBloc: searchFixture.placesBloc });
        screen.closed.connect(() => ++testCase.closes);
        screen.controller.debounceMs = 60;
        wait(0);
    }

    function typeText(text) {
        screen.field.forceActiveFocus();
        for (let i = 0; i < text.length; ++i) {
            keyClick(text[i]);
            wait(10);
        }
    }
    function shown(name) {
        return findChild(screen, name).visible;
    }

    function test_fieldHasTheFocusAndIsNamedByItsPlaceholder() {
        verify(screen.field.activeFocus);
        compare(screen.field.Accessible.name, "Search");
        compare(screen.field.placeholderText, "Search");
    }

    function test_quickTypingSearchesOnceAndListsTheHits() {
        typeText("Lon");
        tryCompare(searchFixture, "searched", ["Lon"], 2000);
        tryVerify(() => shown("searchResults"), 2000);
        wait(150);
        compare(searchFixture.searched, ["Lon"]);
        const hits = findChild(screen, "searchResults");
        verify(hits.visible);
        compare(screen.controller.results.length, 3);
        verify(!shown("noResults"));
    }

    function test_noResultsInBothLanguages() {
        searchFixture.mode = "none";
        typeText("qwx");
        tryVerify(() => shown("noResults"), 2000);
        compare(findChild(screen, "noResults").text, "No results");
        searchFixture.useRussian(true);
        compare(findChild(screen, "noResults").text, "Нет результатов");
        compare(screen.field.placeholderText, "Поиск");
        searchFixture.useRussian(false);
    }

    function test_failureShowsTheErrorUntilEmptied() {
        searchFixture.mode = "fail";
        typeText("Lon");
        tryVerify(() => shown("searchError"), 2000);
        const error = findChild(screen, "searchError");
        compare(error.text, "Places could not be searched. Check the connection and try again.");
        compare(error.Accessible.description, "Network error: the host is unreachable");
        compare(error.color, AppTheme.danger);
        searchFixture.useRussian(true);
        compare(error.text, "Не удалось найти места. Проверьте подключение и попробуйте ещё раз.");
        searchFixture.useRussian(false);
        screen.field.selectAll();
        keyClick(Qt.Key_Backspace);
        tryVerify(() => !shown("searchError"), 2000);
        verify(!shown("searchLoading"));
        verify(!shown("noResults"));
        compare(searchFixture.searched.length, 1); // the empty text is never sent
    }

    function test_cancelAddsNothing() {
        const before = searchFixture.placeCount;
        typeText("Lon");
        tryVerify(() => shown("searchResults"), 2000);
        mouseClick(findChild(screen, "cancel"));
        compare(closes, 1);
        wait(50);
        compare(searchFixture.placeCount, before);
    }

    function test_choosingAHitClosesAtOnceAndAddsItAtTheEnd() {
        const before = searchFixture.placeCount;
        showHits();
        const second = hitItem(1);
        compare(second.title, "Londonderry");
        compare(second.Accessible.name, "Londonderry");
        mouseClick(second);
        compare(closes, 1);
        tryCompare(searchFixture, "placeCount", before + 1, 2000);
        const list = searchFixture.placesBloc.places;
        compare(list[list.length - 1].name, "Londonderry");
    }

    function hitItem(i) {
        return screen.hits.itemAt(i);
    }
    function laidOut(hits) {
        return hits.count === 3 && hits.itemAt(1).y > 0 && hits.itemAt(2).y > hits.itemAt(1).y;
    }
    // Types "Lon" and waits for its three hits, laid out (a click before that finds the last
    // one made on top of the others).
    function showHits() {
        typeText("Lon");
        tryVerify(() => shown("searchResults"), 2000);
        tryVerify(() => laidOut(screen.hits), 1000);
    }

    // One action per intent: a double click, or a second tap before the sheet has gone, on a
    // search hit or on "Cancel" acts once.
    function test_doubleClickActsOnce_data() {
        return [{ tag: "search hit", target: "hit", added: 1 },
                { tag: "Cancel", target: "cancel", added: 0 }];
    }
    function test_doubleClickActsOnce(data) {
        const before = searchFixture.placeCount;
        const getsBefore = searchFixture.gets;
        showHits();
        const item = data.target === "hit" ? hitItem(1) : findChild(screen, "cancel");
        mouseDoubleClickSequence(item);
        compare(closes, 1);
        tryCompare(searchFixture, "placeCount", before + data.added, 2000);
        wait(100);
        compare(searchFixture.placeCount, before + data.added);
        compare(searchFixture.gets, getsBefore + data.added);
        if (data.added)
            compare(searchFixture.placeNames[before], "Londonderry");
    }

    SignalSpy {
        id: listedSpy
        target: searchFixture.placesBloc
        signalName: "alreadyListed"
    }

    // The same city found again by a new search is not added a second time: the places state
    // names the card that has it (the places tab scrolls to it and flashes it).
    function test_aCityChosenAgainIsNotAddedTwice() {
        const before = searchFixture.placeCount;
        showHits();
        mouseClick(hitItem(0));
        tryCompare(searchFixture, "placeCount", before + 1, 2000);
        const listedId = searchFixture.placesBloc.places[before].id;

        listedSpy.clear();
        screen = createTemporaryObject(screenComponent, testCase,
                                       { placesBloc: searchFixture.placesBloc });
        screen.controller.debounceMs = 60;
        wait(0);
        showHits();
        verify(hitItem(0).modelData.id !== listedId); // a new id for the same city
        mouseClick(hitItem(0));
        tryCompare(listedSpy, "count", 1, 2000);
        compare(listedSpy.signalArguments[0][0], listedId);
        wait(50);
        compare(searchFixture.placeCount, before + 1);
    }

    // Five quick clicks at one spot while the sheet slides down: the later clicks find the hits
    // above under the pointer, and none may act.
    function test_fiveQuickClicksWhileTheSheetCloses() {
        const before = searchFixture.placeCount;
        const getsBefore = searchFixture.gets;
        const sheet = navigator.showModal(screenComponent,
                                          { placesBloc: searchFixture.placesBloc }, "");
        verify(sheet);
        const sheetScreen = sheet.content;
        sheetScreen.controller.debounceMs = 60;
        tryVerify(() => sheetScreen.field.activeFocus, 2000);
        for (const c of "Lon") {
            keyClick(c);
            wait(10);
        }
        tryVerify(() => findChild(sheetScreen, "searchResults").visible, 3000);
        tryVerify(() => laidOut(sheetScreen.hits), 1000);
        wait(400); // the sheet is up
        const third = sheetScreen.hits.itemAt(2);
        const p = third.mapToItem(testCase, third.width / 2, third.height / 2);
        for (let i = 0; i < 5; ++i) {
            mouseClick(testCase, p.x, p.y);
            wait(60);
        }
        tryCompare(searchFixture, "placeCount", before + 1, 2000);
        wait(400); // the sheet has gone
        compare(searchFixture.placeCount, before + 1);
        compare(searchFixture.gets, getsBefore + 1);
        compare(searchFixture.placeNames[before], "London, Ontario");
        compare(navigator.depth, 0);
    }

    // Typing into the field, in Latin and Cyrillic letters, as key presses with their text.
    function test_typingSearchesWhatWasTyped_data() {
        return [{ tag: "Latin", text: "Lon" }, { tag: "Cyrillic", text: "Лон" }];
    }
    function test_typingSearchesWhatWasTyped(data) {
        screen.field.forceActiveFocus();
        keyTyper.type(screen.field, data.text);
        compare(screen.field.text, data.text);
        tryCompare(searchFixture, "searched", [data.text], 2000);
        tryVerify(() => shown("searchResults"), 2000);
    }

    // Down and Up move the highlight (the first hit to begin with), Enter chooses it.
    function test_keyboardChoosesTheHighlightedHit() {
        const before = searchFixture.placeCount;
        showHits();
        verify(screen.field.activeFocus);
        compare(screen.highlighted, 0);
        verify(hitItem(0).highlighted);
        verify(hitItem(0).children[0].visible); // the highlight is drawn
        verify(!hitItem(1).children[0].visible);
        compare(screen.field.Accessible.description, "London");
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down);
        keyClick(Qt.Key_Down); // stays on the last
        compare(screen.highlighted, 2);
        keyClick(Qt.Key_Up);
        compare(screen.highlighted, 1);
        verify(hitItem(1).highlighted && !hitItem(0).highlighted);
        compare(hitItem(1).Accessible.selected, true);
        keyClick(Qt.Key_Return);
        compare(closes, 1);
        keyClick(Qt.Key_Return); // the screen is closing: nothing more
        tryCompare(searchFixture, "placeCount", before + 1, 2000);
        wait(50);
        compare(searchFixture.placeCount, before + 1);
        compare(searchFixture.placeNames[before], "Londonderry");
    }

    // Enter typed before the hits of the text are in chooses the first of them on arrival.
    function test_enterBeforeTheHitsChoosesTheFirst() {
        const before = searchFixture.placeCount;
        typeText("Lon");
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Return);
        compare(closes, 0);
        tryCompare(testCase, "closes", 1, 2000);
        tryCompare(searchFixture, "placeCount", before + 1, 2000);
        wait(50);
        compare(searchFixture.placeCount, before + 1);
        compare(searchFixture.placeNames[before], "London");
    }

    function test_enterWithNoHitsDoesNothing() {
        searchFixture.mode = "none";
        typeText("qwx");
        keyClick(Qt.Key_Return); // still searching
        tryVerify(() => shown("noResults"), 2000);
        keyClick(Qt.Key_Return);
        wait(50);
        compare(closes, 0);
    }

    // Tab goes between the field and "Cancel" and stays in the sheet; Space on "Cancel" closes.
    function test_tabStaysInTheSheet() {
        verify(screen.field.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(screen.cancelButton.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(screen.field.activeFocus);
        keyClick(Qt.Key_Backtab);
        verify(screen.cancelButton.activeFocus);
        keyClick(Qt.Key_Space);
        compare(closes, 1);
    }

    function test_escapeCloses() {
        keyClick(Qt.Key_Escape);
        compare(closes, 1);
    }

    // Views that are not shown are not offered to screen readers.
    function test_hiddenViewsAreNotOffered() {
        const error = findChild(screen, "searchError");
        const none = findChild(screen, "noResults");
        verify(error.Accessible.ignored && none.Accessible.ignored);
        showHits();
        verify(error.Accessible.ignored && none.Accessible.ignored);
        verify(!hitItem(0).Accessible.ignored);
        searchFixture.mode = "none";
        screen.field.selectAll();
        keyClick(Qt.Key_Backspace);
        typeText("qwx");
        tryVerify(() => shown("noResults"), 2000);
        verify(!none.Accessible.ignored);
        verify(hitItem(0) === null || hitItem(0).Accessible.ignored);
    }
}
