import QtQuick
import QtTest
import Hourlune

TestCase {
    id: testCase
    name: "PlacesView"
    when: windowShown
    width: 360
    height: 640
    visible: true

    readonly property var fivePlaces: [
        { id: "a", name: "Moscow", description: "Russia", timezone: "Europe/Moscow" },
        { id: "b", name: "Berlin", description: "Germany", timezone: "Europe/Berlin" },
        { id: "c", name: "Kathmandu", description: "Nepal", timezone: "Asia/Kathmandu" },
        { id: "d", name: "St. John's", description: "", timezone: "America/St_Johns" },
        { id: "e", name: "Tokyo", description: "Japan", timezone: "Asia/Tokyo" }
    ]

    FakeAppBloc { id: clock }
    FakePlacesBloc { id: places }
    FakeSettingsBloc { id: settings }

    PlacesView {
        id: view
        width: 360
        height: 640
        placesBloc: places
        appBloc: clock
        settingsBloc: settings
    }

    function init() {
        clock.delay = 0;
        clock.apply(0);
        clock.requests = [];
        places.places = fivePlaces;
        places.moves = [];
        places.deletes = [];
        places.permission = "granted";
        places.isUserLocationLoading = false;
        places.currentUserPlace = { id: "me", name: "Berlin", description: "Germany",
                                    timezone: "Europe/Berlin" };
        settings.enabledHapticFeedback = true;
        settings.relativeTimezoneOffset = false;
        Haptics.enabled = true;
        hapticsRecorder.clear();
        view.cards.closeOpen();
        view.scroll.contentY = 0;
        wait(400);
        hapticsRecorder.clear();
    }

    function card(i) {
        return view.cards.entry(i).wrapper;
    }
    function offsetOf(i) {
        return card(i).card.offsetText;
    }

    function test_oneStepClockwiseRollsBackAndShowsTheReset() {
        const d = view.dial.dial;
        mousePress(d, 20, 80);
        for (let x = 25; x <= 65; x += 5)
            mouseMove(d, x, 80);
        mouseRelease(d, 65, 80);
        compare(clock.offsetSeconds, -900);
        compare(view.header.direction, "reverse");
        compare(view.cards.direction, "reverse");
        tryCompare(view.dial.resetButton.parent, "opacity", 1, 1000);

        // Reset: from -15 min to now, the clocks roll forward and the button fades out.
        mouseClick(view.dial.resetButton);
        compare(clock.offsetSeconds, 0);
        compare(view.header.direction, "forward");
        compare(view.cards.direction, "forward");
        compare(view.dial.resetButton.disabled, true);
        tryCompare(view.dial.resetButton.parent, "visible", false, 1000);
        // The next tick with no shift rolls the usual way.
        clock.tick(60000);
        wait(0);
        compare(view.cards.direction, "reverse");
    }

    function test_placeTimesFollowTheirZones() {
        // 12:00 UTC on 15 January.
        compare(card(0).card.offsetText, "+3");
        compare(card(0).card.clock.shown, "15:00");
        compare(card(2).card.clock.shown, "17:45");
        compare(card(3).card.clock.shown, "08:30");
        compare(card(2).card.zoneOffset, 5 * 3600 + 45 * 60);
        compare(offsetOf(2), "+5:45");
        compare(offsetOf(3), "-3:30");
    }

    function test_relativeOffsets() {
        compare(offsetOf(0), "+3");
        compare(offsetOf(1), "+1");
        settings.relativeTimezoneOffset = true; // the device is in Berlin, UTC+1 in January
        compare(offsetOf(0), "+2");
        compare(offsetOf(1), "0");
        compare(offsetOf(3), "-4:30");
    }

    function test_dragFirstBelowThirdReportsIndexThree() {
        const first = card(0);
        const h = first.height;
        mousePress(first, 100, h / 2);
        for (let dy = 5; dy <= Math.round(2.6 * h); dy += 5)
            mouseMove(first, 100, h / 2 + dy);
        compare(view.cards.dragFrom, 0);
        mouseRelease(first, 100, h / 2 + Math.round(2.6 * h));
        compare(places.moves, [["a", 3]]);
        compare(places.places.map(p => p.id).join(""), "bcade");
        compare(hapticsRecorder.events.filter(e => e === "selectionClick").length, 2);
    }

    function test_dragOneStepUpReportsIndexMinusOne() {
        const third = card(2);
        const h = third.height;
        mousePress(third, 100, h / 2);
        for (let dy = 5; dy <= Math.round(0.7 * h); dy += 5)
            mouseMove(third, 100, h / 2 - dy);
        mouseRelease(third, 100, h / 2 - Math.round(0.7 * h));
        compare(places.moves, [["c", 1]]);
        compare(places.places.map(p => p.id).join(""), "acbde");
    }

    function slide(item, toFraction, back) {
        const w = item.width;
        const y = item.height / 2;
        mousePress(item, w - 10, y);
        let x = w - 10;
        const target = w - 10 - toFraction * w;
        while (x > target) {
            x = Math.max(target, x - 10);
            mouseMove(item, x, y);
        }
        if (back !== undefined) {
            const end = w - 10 - back * w;
            while (x < end) {
                x = Math.min(end, x + 10);
                mouseMove(item, x, y);
            }
        }
        mouseRelease(item, x, y);
    }

    function test_slidingPastThirtyPercentAndBackGivesTwoHaptics() {
        slide(card(1), 0.45, 0.05);
        compare(hapticsRecorder.events.filter(e => e === "lightImpact").length, 2);
        compare(hapticsRecorder.events.filter(e => e === "trackpadLevelChange").length, 2);
        tryCompare(card(1), "offset", 0, 1000);

        hapticsRecorder.clear();
        settings.enabledHapticFeedback = false;
        slide(card(1), 0.45, 0.05);
        compare(hapticsRecorder.events.length, 0);
    }

    function test_slideOpensTheDeleteActionAndTapsOutsideCloseIt() {
        slide(card(1), 0.25);
        tryCompare(card(1), "offset", -0.3 * card(1).width, 1000);
        compare(view.cards.openId, "b");
        // A tap on the header closes it.
        mouseClick(view.header, 50, 30);
        tryCompare(card(1), "offset", 0, 1000);
        compare(places.deletes, []);

        slide(card(1), 0.25);
        tryCompare(card(1), "offset", -0.3 * card(1).width, 1000);
        mouseClick(card(1).deleteAction);
        compare(places.deletes, ["b"]);
        compare(view.cards.count, 4);
    }

    function test_slidingPastThreeQuartersDeletes() {
        slide(card(4), 0.8);
        tryCompare(places.deletes, "length", 1, 1000);
        compare(places.deletes, ["e"]);
        tryCompare(view.cards, "count", 4, 1000);
    }

    function test_slideStateStaysWithThePlaceThroughAReorder() {
        slide(card(3), 0.25);
        tryCompare(card(3), "offset", -0.3 * card(3).width, 1000);
        const slid = card(3);
        places.movePlace("d", 0);
        compare(card(0), slid);
        compare(card(0).place.id, "d");
        verify(card(0).offset < 0);
    }

    function test_headerStates() {
        const skeleton = findChild(view.header, "headerSkeleton");
        const request = findChild(view.header, "requestPermission");
        const denied = findChild(view.header, "deniedForever");
        const userPlace = findChild(view.header, "userPlace");
        compare(userPlace.visible, true);
        compare(userPlace.children[0].text, "Berlin");

        places.isUserLocationLoading = true;
        compare(skeleton.visible, true);
        compare(userPlace.visible, false);

        places.isUserLocationLoading = false;
        places.permission = "denied";
        compare(request.visible, true);
        mouseClick(request);
        compare(places.locationRequests, 1);

        places.permission = "deniedForever";
        compare(denied.visible, true);
        compare(denied.children[0].text, "Location services denied");
        compare(skeleton.visible, false);
        compare(userPlace.visible, false);
        // No settings page to open on this platform.
        compare(denied.children[1].visible, Qt.platform.os === "osx");
    }

    function test_headerClockGrowsWhenPulled() {
        const clockItem = findChild(view.header, "headerClock");
        compare(clockItem.font.pixelSize, 30);
        view.scroll.contentY = -250;
        verify(view.header.height > 300);
        compare(clockItem.font.pixelSize, 80);
        view.scroll.contentY = 0;
    }

    function test_addNewPlaceOpensTheSearch() {
        let opened = 0;
        view.openSearch = () => ++opened;
        view.scroll.contentY = view.scroll.contentHeight - view.scroll.height;
        wait(50);
        mouseClick(view.addButton);
        compare(opened, 1);
        view.openSearch = null;
    }
}
