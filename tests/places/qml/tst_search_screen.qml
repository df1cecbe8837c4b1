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
        compare(findChild(screen, "searchError").text, "Network error: the host is unreachable");
        compare(findChild(screen, "searchError").color, AppTheme.danger);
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
        typeText("Lon");
        tryVerify(() => shown("searchResults"), 2000);
        const hits = findChild(screen, "searchResults");
        const second = hits.contentItem.children[0].children[1];
        compare(second.title, "Londonderry");
        compare(second.Accessible.name, "Londonderry");
        mouseClick(second);
        compare(closes, 1);
        tryCompare(searchFixture, "placeCount", before + 1, 2000);
        const list = searchFixture.placesBloc.places;
        compare(list[list.length - 1].name, "Londonderry");
    }
}
