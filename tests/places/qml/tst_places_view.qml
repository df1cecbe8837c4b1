import QtQuick
import QtQuick.Controls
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

    Component {
        id: fakeSheet
        QtObject {
            property bool closing: false
            signal completed(var value)
        }
    }
    Component {
        id: fieldComponent
        TextInput {}
    }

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
        view.openSearch = null;
        view.searchSheet = null;
        clock.reset();
        clock.requests = [];
        places.places = fivePlaces;
        places.moves = [];
        places.deletes = [];
        places.locationRequests = 0;
        places.permission = "granted";
        places.isUserLocationLoading = false;
        places.hasPermissionFlow = true;
        places.isUserPlaceChosen = false;
        places.currentUserPlace = { id: "me", name: "Berlin", description: "Germany",
                                    timezone: "Europe/Berlin" };
        settings.enabledHapticFeedback = true;
        settings.relativeTimezoneOffset = false;
        Haptics.enabled = true;
        hapticsRecorder.clear();
        view.cards.closeOpen();
        view.scroll.contentY = view.scroll.originY;
        view.forceActiveFocus();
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

    // Drags are given in the view's coordinates: the lifted card moves under the pointer.
    function test_dragFirstBelowThirdReportsIndexThree() {
        const first = card(0);
        const h = first.height;
        const p = first.mapToItem(view, 100, h / 2);
        mousePress(view, p.x, p.y);
        // Its bottom edge passes the third card's middle, not the fourth's.
        for (let dy = 5; dy <= Math.round(1.8 * h); dy += 5)
            mouseMove(view, p.x, p.y + dy);
        compare(view.cards.dragFrom, 0);
        compare(view.cards.dragTarget, 2);
        mouseRelease(view, p.x, p.y + Math.round(1.8 * h));
        compare(places.moves, [["a", 3]]);
        compare(places.places.map(p => p.id).join(""), "bcade");
        compare(hapticsRecorder.events.filter(e => e === "selectionClick").length, 2);
    }

    function test_dragOneStepUpReportsIndexMinusOne() {
        const third = card(2);
        const h = third.height;
        const p = third.mapToItem(view, 100, h / 2);
        mousePress(view, p.x, p.y);
        for (let dy = 5; dy <= Math.round(0.7 * h); dy += 5)
            mouseMove(view, p.x, p.y - dy);
        mouseRelease(view, p.x, p.y - Math.round(0.7 * h));
        compare(places.moves, [["c", 1]]);
        compare(places.places.map(p => p.id).join(""), "acbde");
    }

    function slide(item, toFraction, back) {
        const w = item.width;
        const y = item.height / 2;
        // Clear of the scroll bar at the right edge.
        const start = w - 40;
        mousePress(item, start, y);
        let x = start;
        const target = start - toFraction * w;
        while (x > target) {
            x = Math.max(target, x - 10);
            mouseMove(item, x, y);
        }
        if (back !== undefined) {
            const end = start - back * w;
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
        tryCompare(places.deletes, "length", 1);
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

    function headerItem(name) {
        wait(0); // the block of the state before is gone
        return findChild(view.header, name);
    }

    // Only the block of the current state exists: a hidden button is neither focusable nor in
    // the accessibility tree.
    function test_headerStates() {
        compare(headerItem("userPlace").children[0].text, "Berlin");
        compare(headerItem("requestPermission"), null);
        compare(headerItem("deniedForever"), null);

        places.isUserLocationLoading = true;
        verify(headerItem("headerSkeleton").visible);
        compare(headerItem("userPlace"), null);

        places.isUserLocationLoading = false;
        places.permission = "denied";
        const request = headerItem("requestPermission");
        verify(request.visible);
        compare(headerItem("headerSkeleton"), null);
        mouseClick(request);
        compare(places.locationRequests, 1);

        places.permission = "deniedForever";
        const denied = headerItem("deniedForever");
        compare(denied.children[0].text, "Location services denied");
        compare(headerItem("requestPermission"), null);
        compare(headerItem("headerSkeleton"), null);
        compare(headerItem("userPlace"), null);
        // The platform's settings page for the permission.
        verify(headerItem("openSettings").item !== null);

        // The place the user set shows whatever the lookup did.
        places.isUserPlaceChosen = true;
        compare(headerItem("userPlace").children[0].text, "Berlin");
        compare(headerItem("deniedForever"), null);
        places.isUserPlaceChosen = false;

        // Without a permission dialogue (Linux) there is nothing to ask for or open: the place
        // (the system zone's city where no other is known) shows in every state, the lookup's too.
        places.hasPermissionFlow = false;
        for (const state of ["denied", "deniedForever"]) {
            places.permission = state;
            compare(headerItem("userPlace").children[0].text, "Berlin");
            compare(headerItem("deniedForever"), null);
            compare(headerItem("requestPermission"), null);
            compare(headerItem("openSettings"), null);
        }
        places.isUserLocationLoading = true;
        compare(headerItem("userPlace").children[0].text, "Berlin");
        compare(headerItem("headerSkeleton"), null);
        // Nothing known at all yet: the skeleton.
        places.currentUserPlace = {};
        verify(headerItem("headerSkeleton").visible);
    }

    // Pulled down by the pointer (pressed on the header beside its place, where the list below
    // takes the press), the header grows and its clock with it; let go, both come back.
    function test_headerClockGrowsWhenPulled() {
        // Once a frame is shown, the list keeps the cards a pull pushes down.
        waitForRendering(view);
        tryCompare(view.cards, "cacheBuffer", 320);
        const clockItem = findChild(view.header, "headerClock");
        compare(clockItem.font.pixelSize, 30);
        const x = view.width - 20;
        mousePress(view, x, 20);
        for (let y = 30; y <= 620; y += 10)
            mouseMove(view, x, y);
        // Half the way the pointer went, as a pull past the end goes.
        verify(view.header.height > 300, view.header.height);
        verify(clockItem.font.pixelSize > 50, clockItem.font.pixelSize);
        mouseRelease(view, x, 620);
        tryCompare(view.header, "height", 80, 3000);
        compare(clockItem.font.pixelSize, 30);
    }

    function test_addNewPlaceOpensTheSearch() {
        let opened = 0;
        view.openSearch = () => ++opened;
        view.scroll.contentY = view.scroll.originY + view.scroll.contentHeight - view.scroll.height;
        wait(50);
        mouseClick(view.addButton);
        compare(opened, 1);
        view.openSearch = null;
    }

    function focused() {
        return testCase.Window.activeFocusItem;
    }
    function manyPlaces(n) {
        const list = [];
        for (let i = 0; i < n; ++i)
            list.push({ id: "p" + i, name: "Place " + i, description: "Somewhere",
                        timezone: "Europe/Berlin" });
        return list;
    }
    // Where an item is in the view, top and bottom.
    function spanInView(item) {
        const top = item.mapToItem(view, 0, 0).y;
        return [top, top + item.height];
    }

    // The keyboard walk: Tab goes through the header's button, every card, "Add new place" and
    // the reset button, Shift+Tab comes back the same way.
    function test_tabWalksThePlacesTab() {
        places.permission = "denied";
        clock.apply(-900);
        tryCompare(view.dial.resetButton.parent, "opacity", 1, 1000);
        const request = headerItem("requestPermission");
        const order = [request, card(0), card(1), card(2), card(3), card(4), view.addButton,
                       view.copyAllButton, view.dial.resetButton];
        // Stops of controls from elsewhere (the dial itself) may come between.
        const walk = back => {
            const seen = [];
            for (let i = 0; i < 20 && seen.length < order.length; ++i) {
                keyClick(back ? Qt.Key_Backtab : Qt.Key_Tab);
                if (order.indexOf(focused()) >= 0)
                    seen.push(focused());
                else
                    verify(view.dial.contains(view.dial.mapFromItem(focused(), 0, 0)),
                           "a stop outside the tab: " + focused());
            }
            return seen;
        };
        compare(walk(false), order);
        const back = walk(true);
        compare(back.slice(0, order.length - 1), order.slice(0, -1).reverse());
    }

    // Enter and Space press the focused button, once per key press.
    function test_enterAndSpacePressTheFocusedButton() {
        let opened = 0;
        let sheet = { closing: false };
        view.openSearch = () => { ++opened; return sheet; };
        view.addButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        compare(opened, 1);
        keyClick(Qt.Key_Space); // its sheet is still open: no second one
        compare(opened, 1);
        sheet.closing = true;
        keyClick(Qt.Key_Space);
        compare(opened, 2);

        places.permission = "denied";
        headerItem("requestPermission").forceActiveFocus();
        keyClick(Qt.Key_Enter);
        compare(places.locationRequests, 1);
        // The button gives way to the lookup's skeleton; the focus goes on to the first card.
        places.isUserLocationLoading = true;
        wait(0);
        verify(focused() === card(0));

        clock.apply(-900);
        tryCompare(view.dial.resetButton.parent, "opacity", 1, 1000);
        view.dial.resetButton.forceActiveFocus();
        keyClick(Qt.Key_Space);
        compare(clock.requests, [0]);
        compare(clock.offsetSeconds, 0);
        // The button fades away: the focus went back a step (to "Add new place", or to the dial
        // when the dial takes the focus itself).
        verify(focused() === view.addButton || focused() === view.dial.dial);
    }

    // After a search opened from the keyboard, the focus comes back to "Add new place".
    function test_focusComesBackAfterTheSearch() {
        const sheet = fakeSheet.createObject(testCase);
        view.openSearch = () => sheet;
        view.addButton.forceActiveFocus();
        keyClick(Qt.Key_Return);
        // The sheet's field takes the focus and goes with the sheet.
        const field = fieldComponent.createObject(testCase);
        field.forceActiveFocus();
        verify(field.activeFocus);
        sheet.closing = true;
        field.destroy();
        wait(0);
        sheet.completed(undefined);
        wait(0);
        verify(focused() === view.addButton);
        sheet.destroy();
    }

    // Delete on a focused card opens it as a slide would, with the focus on its action; Enter
    // there deletes, Escape closes again. The focus then goes to the next card.
    function test_deleteKeyAsksBeforeDeleting() {
        card(1).forceActiveFocus();
        verify(card(1).focusRing.visible);
        keyClick(Qt.Key_Delete);
        tryCompare(card(1), "offset", -0.3 * card(1).width, 1000);
        verify(card(1).deleteAction.activeFocus);
        compare(places.deletes, []);
        keyClick(Qt.Key_Escape);
        tryCompare(card(1), "offset", 0, 1000);
        verify(card(1).activeFocus);
        compare(card(1).deleteAction.visible, false);

        keyClick(Qt.Key_Delete);
        tryCompare(card(1), "offset", -0.3 * card(1).width, 1000);
        keyClick(Qt.Key_Return);
        keyClick(Qt.Key_Return);
        compare(places.deletes, ["b"]);
        compare(view.cards.count, 4);
        tryVerify(() => focused() === card(1), 1000);
        compare(card(1).place.id, "c");

        // Tab away from an open action closes it.
        keyClick(Qt.Key_Delete);
        verify(card(1).deleteAction.activeFocus);
        keyClick(Qt.Key_Tab);
        verify(focused() === card(2));
        tryCompare(card(1), "offset", 0, 1000);
        compare(places.deletes, ["b"]);
    }

    // Up and Down step between cards (Down from the last reaches "Add new place"); Ctrl+Up and
    // Ctrl+Down move the focused card as a one-step drag would.
    function test_arrowsStepAndCtrlArrowsMove() {
        card(0).forceActiveFocus();
        keyClick(Qt.Key_Down);
        verify(focused() === card(1));
        keyClick(Qt.Key_Up);
        verify(focused() === card(0));
        const first = card(0);
        keyClick(Qt.Key_Down, Qt.ControlModifier);
        compare(places.moves, [["a", 2]]);
        compare(places.places.map(p => p.id).join(""), "bacde");
        verify(focused() === first);
        verify(card(1) === first);
        keyClick(Qt.Key_Up, Qt.ControlModifier);
        keyClick(Qt.Key_Up, Qt.ControlModifier); // already first
        compare(places.moves, [["a", 2], ["a", 0]]);
        compare(places.places.map(p => p.id).join(""), "abcde");
        card(4).forceActiveFocus();
        keyClick(Qt.Key_Down, Qt.ControlModifier); // already last
        compare(places.moves.length, 2);
        keyClick(Qt.Key_Down);
        verify(focused() === view.addButton);
        keyClick(Qt.Key_Up);
        verify(focused() === card(4));
    }

    // The focused item is scrolled clear of the pinned header and of the dial.
    function test_focusedItemIsKeptInView() {
        places.places = manyPlaces(14);
        wait(50);
        const steps = [];
        // The header's place comes first; it is pinned, always in view.
        keyClick(Qt.Key_Tab);
        verify(focused() === findChild(view.header, "userPlaceButton"));
        for (let i = 0; i < 15; ++i) {
            keyClick(Qt.Key_Tab);
            const span = spanInView(focused());
            verify(span[0] >= view.header.height - 0.5 && span[1] <= view.height - view.dial.height + 0.5,
                   "step " + i + ": " + span);
        }
        verify(focused() === view.addButton);
        for (let i = 0; i < 14; ++i) {
            keyClick(Qt.Key_Backtab);
            const span = spanInView(focused());
            verify(span[0] >= view.header.height - 0.5, "back " + i + ": " + span);
        }
        verify(focused() === card(0));
    }

    // A double click on each action button acts once.
    function test_doubleClickActsOnce_data() {
        return [{ tag: "Add new place" }, { tag: "reset" }, { tag: "delete" }];
    }
    function test_doubleClickActsOnce(data) {
        if (data.tag === "Add new place") {
            let opened = 0;
            view.openSearch = () => { ++opened; return { closing: false }; };
            view.scroll.contentY = view.scroll.originY + view.scroll.contentHeight - view.scroll.height;
            wait(50);
            mouseDoubleClickSequence(view.addButton);
            compare(opened, 1);
        } else if (data.tag === "reset") {
            clock.apply(-900);
            tryCompare(view.dial.resetButton.parent, "opacity", 1, 1000);
            clock.delay = 150; // the clock answers after the second click
            mouseDoubleClickSequence(view.dial.resetButton);
            tryCompare(clock, "offsetSeconds", 0, 1000);
            compare(clock.requests, [0]);
        } else {
            slide(card(1), 0.25);
            tryCompare(card(1), "offset", -0.3 * card(1).width, 1000);
            mouseDoubleClickSequence(card(1).deleteAction);
            wait(50);
            compare(places.deletes, ["b"]);
            compare(view.cards.count, 4);
        }
    }

    // The scroll bar shows only when there is more than a screen to scroll, lies between the
    // header and the dial in the cards' right padding, and hides while a card is open.
    function test_scrollBarShowsOnlyWhenThereIsSomethingToScroll() {
        places.places = fivePlaces.slice(0, 2);
        wait(50);
        compare(view.scrollBar.policy, ScrollBar.AlwaysOff);
        places.places = manyPlaces(14);
        wait(50);
        compare(view.scrollBar.policy, ScrollBar.AsNeeded);
        const bar = view.scrollBar;
        verify(bar.y >= view.header.height - 0.5);
        verify(bar.y + bar.height <= view.height - view.dial.height + 0.5);
        // Right of every card's clock and of "Add new place".
        const clockRight = card(0).card.clock.mapToItem(view, card(0).card.clock.width, 0).x;
        verify(bar.x >= clockRight, bar.x + " < " + clockRight);
        const addRight = view.addButton.mapToItem(view, view.addButton.width, 0).x;
        verify(bar.x >= addRight, bar.x + " < " + addRight);
        slide(card(1), 0.25);
        tryCompare(view.cards, "openId", "p1", 1000);
        compare(view.scrollBar.policy, ScrollBar.AlwaysOff);
    }

    // The lifted card follows the pointer (moves given in the view's own, fixed coordinates):
    // it neither lags nor jumps back and forth as it moves and grows.
    function test_liftedCardFollowsThePointer() {
        const first = card(0);
        const start = first.mapToItem(view, 100, first.height / 2);
        mousePress(view, start.x, start.y);
        const seen = [];
        for (let dy = 6; dy <= 60; dy += 6) {
            mouseMove(view, start.x, start.y + dy);
            seen.push(view.cards.dragDy);
            wait(20); // the lift grows meanwhile
        }
        mouseMove(view, start.x, start.y + 60);
        wait(200);
        mouseMove(view, start.x, start.y + 60);
        compare(view.cards.dragDy, 60, "after " + seen);
        for (let i = 1; i < seen.length; ++i)
            verify(seen[i] >= seen[i - 1], "went back: " + seen);
        mouseRelease(view, start.x, start.y + 60);
    }

    // Rolling minutes stay in the clock's line; the lifted card is opaque.
    function test_rollsAreClippedAndTheLiftedCardIsOpaque() {
        verify(card(0).card.clock.parent.clip);
        const first = card(0);
        const h = first.height;
        mousePress(first, 100, h / 2);
        for (let dy = 5; dy <= 30; dy += 5)
            mouseMove(first, 100, h / 2 + dy);
        compare(view.cards.dragFrom, 0);
        const backdrop = view.cards.entry(0).children[0];
        verify(backdrop.visible);
        compare(backdrop.color.a, 1);
        mouseRelease(first, 100, h / 2 + 30);
    }

    // Screen readers hear each card's name, time, offset and, when the date there is another
    // than here, the day.
    function test_cardsSpeakTheirTimeOffsetAndDay_data() {
        return [
            { tag: "same day", utcHour: 12, utcMinute: 0, index: 0,
              details: "15:00, +3, Russia" },
            { tag: "tomorrow", utcHour: 20, utcMinute: 0, index: 4,
              details: "05:00, Tomorrow, +9, Japan" },
            { tag: "yesterday", utcHour: 23, utcMinute: 30, index: 3,
              details: "20:00, Yesterday, -3:30" }
        ];
    }
    function test_cardsSpeakTheirTimeOffsetAndDay(data) {
        clock.currentTime = new Date(Date.UTC(2026, 0, 15, data.utcHour, data.utcMinute));
        clock.stateChanged();
        const c = card(data.index);
        compare(c.Accessible.role, Accessible.ListItem);
        compare(c.Accessible.name, fivePlaces[data.index].name);
        tryCompare(c.Accessible, "description", data.details);
    }

    // Choosing a listed place again scrolls to its card and flashes it.
    function test_aPlaceChosenAgainIsShown() {
        places.places = manyPlaces(14);
        wait(50);
        compare(view.scroll.contentY, view.scroll.originY);
        places.alreadyListed("p12");
        const w = view.cards.wrapperFor("p12");
        const span = spanInView(w);
        verify(span[0] >= view.header.height - 0.5 && span[1] <= view.height - view.dial.height + 0.5);
        tryVerify(() => w.flashLayer.opacity > 0.05, 1000);
        tryCompare(w.flashLayer, "opacity", 0, 2000);
        compare(view.cards.count, 14);
    }

    // The day word follows the dial: a drag back across midnight in Tokyo takes "Tomorrow"
    // away, the arrow key forward brings it back; the card's description says it too.
    function test_dayWordFollowsTheDial() {
        clock.currentTime = new Date(Date.UTC(2026, 0, 15, 15, 5)); // 00:05 in Tokyo
        clock.stateChanged();
        const tokyo = card(4);
        const word = findChild(tokyo.card, "dayWord");
        tryCompare(word, "text", "Tomorrow");
        verify(word.visible);
        verify(tokyo.Accessible.description.indexOf("Tomorrow") >= 0);
        compare(findChild(card(0).card, "dayWord").visible, false);

        const d = view.dial.dial;
        mousePress(d, 20, 80);
        for (let x = 25; x <= 65; x += 5)
            mouseMove(d, x, 80);
        mouseRelease(d, 65, 80);
        compare(clock.offsetSeconds, -900);
        compare(word.text, "");
        verify(!word.visible);
        compare(tokyo.Accessible.description, "23:50, +9, Japan");

        d.forceActiveFocus(Qt.TabFocusReason);
        keyClick(Qt.Key_Right);
        tryCompare(clock, "offsetSeconds", 0, 2000);
        tryCompare(word, "text", "Tomorrow");
        compare(tokyo.Accessible.description, "00:05, Tomorrow, +9, Japan");
    }

    // A place whose clocks change within a week says so under its card, in the place's own days.
    function test_clockChangeLine_data() {
        return [
            { tag: "Berlin, back on Sunday", utc: Date.UTC(2026, 9, 21, 12, 0), index: 1,
              text: "Clocks go back 1 h on Sun" },
            { tag: "Berlin, tomorrow", utc: Date.UTC(2026, 9, 24, 12, 0), index: 1,
              text: "Clocks go back 1 h tomorrow" },
            { tag: "Berlin, forward", utc: Date.UTC(2026, 2, 28, 12, 0), index: 1,
              text: "Clocks go forward 1 h tomorrow" },
            { tag: "Berlin, a month before", utc: Date.UTC(2026, 8, 25, 12, 0), index: 1,
              text: "" },
            { tag: "St. John's, on Sunday", utc: Date.UTC(2026, 9, 30, 12, 0), index: 3,
              text: "Clocks go back 1 h on Sun" },
            { tag: "Tokyo, never", utc: Date.UTC(2026, 9, 21, 12, 0), index: 4, text: "" }
        ];
    }
    function test_clockChangeLine(data) {
        clock.currentTime = new Date(data.utc);
        clock.stateChanged();
        const c = card(data.index);
        const line = findChild(c.card, "clockChange");
        tryCompare(line, "text", data.text);
        compare(line.visible, data.text !== "");
        if (data.text !== "")
            verify(c.Accessible.description.endsWith(data.text), c.Accessible.description);
    }

    // The header's offset, after "UTC"; a place named after its zone's offset does not say it
    // twice.
    function test_headerOffset_data() {
        return [
            { tag: "Berlin in winter", place: { id: "me", name: "Berlin", description: "Germany",
                                                 timezone: "Europe/Berlin" },
              offset: "UTC+1", spoken: "Berlin, Germany, UTC+1" },
            { tag: "Kathmandu", place: { id: "k", name: "Kathmandu", description: "",
                                          timezone: "Asia/Kathmandu" },
              offset: "UTC+5:45", spoken: "Kathmandu, UTC+5:45" },
            { tag: "London", place: { id: "l", name: "London", description: "England",
                                       timezone: "Europe/London" },
              offset: "UTC", spoken: "London, England, UTC" },
            { tag: "Etc/UTC", place: { id: "zone___Etc/UTC", name: "UTC", timezone: "Etc/UTC" },
              offset: "", spoken: "UTC" },
            { tag: "Etc/GMT-5", place: { id: "zone___Etc/GMT-5", name: "UTC+5",
                                          timezone: "Etc/GMT-5" },
              offset: "", spoken: "UTC+5" }
        ];
    }
    function test_headerOffset(data) {
        places.hasPermissionFlow = false;
        places.currentUserPlace = data.place;
        const offset = headerItem("userPlaceOffset");
        compare(offset.text, data.offset);
        compare(offset.visible, data.offset !== "");
        compare(headerItem("userPlaceButton").Accessible.name, data.spoken);
    }

    // Two hundred places: only the cards on screen (and a little past it) are made, and drag,
    // delete, the keyboard and screen readers work on them as on a short list.
    function test_twoHundredPlacesByRealInput() {
        places.places = manyPlaces(200);
        wait(50);
        compare(view.cards.count, 200);
        const made = () => Array.from(view.cards.contentItem.children)
                                .filter(c => c.wrapper !== undefined).length;
        verify(made() > 5 && made() < 20, made() + " cards made");

        // A drag of the first card below the third.
        const first = card(0);
        const h = first.height;
        const p = first.mapToItem(view, 100, h / 2);
        mousePress(view, p.x, p.y);
        for (let dy = 5; dy <= Math.round(1.8 * h); dy += 5)
            mouseMove(view, p.x, p.y + dy);
        mouseRelease(view, p.x, p.y + Math.round(1.8 * h));
        compare(places.moves, [["p0", 3]]);
        compare(places.places.slice(0, 4).map(p => p.id).join(" "), "p1 p2 p0 p3");
        compare(card(2), first);

        // Delete and Enter on a card delete it; the focus goes to the next one.
        card(1).forceActiveFocus();
        keyClick(Qt.Key_Delete);
        tryCompare(card(1), "offset", -0.3 * card(1).width, 1000);
        keyClick(Qt.Key_Return);
        compare(places.deletes, ["p2"]);
        compare(view.cards.count, 199);
        tryVerify(() => focused() === card(1), 1000);
        compare(card(1).place.id, "p0");

        // Ctrl+Down moves the focused card; Tab walks on through cards made as they come into
        // view, each clear of the header and the dial, and speaking its place.
        keyClick(Qt.Key_Down, Qt.ControlModifier);
        compare(places.moves[1], ["p0", 3]);
        verify(focused() === card(2));
        for (let i = 3; i < 30; ++i) {
            keyClick(Qt.Key_Tab);
            verify(focused() === card(i), "Tab " + i);
            compare(focused().Accessible.role, Accessible.ListItem);
            compare(focused().Accessible.name, places.places[i].name);
            const span = spanInView(focused());
            verify(span[0] >= view.header.height - 0.5
                   && span[1] <= view.height - view.dial.height + 0.5, "Tab " + i + ": " + span);
        }
        verify(made() < 20, made() + " cards made after the walk");
        // From far down, Up and Shift+Tab come back card by card.
        keyClick(Qt.Key_Up);
        verify(focused() === card(28));
        keyClick(Qt.Key_Backtab);
        verify(focused() === card(27));

        // The end of the list: Down from the last card reaches "Add new place", Shift+Tab
        // from there the last card again.
        view.cards.focusEntry(198);
        verify(focused() === card(198));
        keyClick(Qt.Key_Down);
        verify(focused() === view.addButton);
        keyClick(Qt.Key_Backtab);
        verify(focused() === card(198));
        compare(card(198).place.id, "p199");

        // A card slid out and scrolled away before its slide has ended still deletes its place.
        view.cards.positionViewAtBeginning();
        wait(50);
        const doomed = card(0).place.id;
        slide(card(0), 0.8);
        view.cards.positionViewAtIndex(150, ListView.Beginning);
        verify(!view.cards.entry(0));
        tryVerify(() => places.deletes.indexOf(doomed) >= 0, 1000);
    }
}
