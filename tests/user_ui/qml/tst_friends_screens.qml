import QtQuick
import QtTest
import Hourlune

Item {
    id: top
    width: 360
    height: 640
    visible: true

    // Stand-ins with the members the screens use.
    Component {
        id: fakeUserBloc
        QtObject {
            signal stateChanged
            property bool isLoading: false
            property bool isError: false
            property var userData: ({})
            property var friends: []
            property var requests: []
            property var myRequests: []
            property var calls: []
            function record(call) { calls = calls.concat([call]); }
            function removeFriend(id) { record("remove " + id); }
            function acceptFriend(id) { record("accept " + id); }
            function rejectFriend(id) { record("reject " + id); }
            function cancelFriendRequest(id) { record("cancel " + id); }
            function requestFriend(user) { record("request " + user.id); }
            function setStatus(s) { record("status " + s); }
            function refresh() { record("refresh"); }
            function set(changes) {
                for (const key in changes)
                    this[key] = changes[key];
                stateChanged();
            }
        }
    }
    Component {
        id: fakeAppBloc
        QtObject {
            property date currentTime: new Date(Date.UTC(2026, 11, 15, 9, 0))
            property real offsetSeconds: 0
        }
    }
    Component {
        id: fakeAuthBloc
        QtObject {
            property bool signedIn: false
            property bool backendConfigured: true
            property int logins: 0
            property int cancels: 0
            function loginByGoogle() { logins += 1; }
            function cancelLogin() { cancels += 1; }
            function logout() { signedIn = false; }
        }
    }
    Component {
        id: fakeSearchBloc
        QtObject {
            property bool isLoading: false
            property var results: []
            property var queries: []
            function search(q) { queries = queries.concat([q]); }
        }
    }
    Component { id: userCard; UserCard {} }
    Component { id: requestCard; UserRequestCard {} }
    Component { id: friendActions; UserFriendActions { Rectangle { width: 300; height: 60 } } }
    Component { id: avatar; Avatar {} }
    Component { id: authorized; AuthorizedScreen {} }
    Component { id: nonAuthorized; NonAuthorizedScreen {} }
    Component { id: search; SearchUsersScreen {} }
    Component { id: meCard; MeCardController {} }
    Component { id: clipboardProbe; TextEdit {} }

    readonly property var ravi: ({ id: "r1", name: "Ravi", status: "Busy", avatar: "",
                                   placeName: "Bengaluru", timezone: "Asia/Kolkata" })
    readonly property var karachi: ({ id: "k1", name: "Kamal", status: "", avatar: "",
                                      placeName: "Karachi", timezone: "Asia/Karachi" })
    readonly property var mia: ({ id: "m1", name: "Mia", status: "", avatar: "" })
    readonly property var nameless: ({ id: "n1", name: "Nils", status: "", avatar: "",
                                       placeName: "", timezone: "Europe/Moscow" })

    function visibleNamed(item, name) {
        const out = [];
        (function walk(i) {
            if (!i || !i.visible)
                return;
            if (i.objectName === name)
                out.push(i);
            for (let c = 0; c < i.children.length; ++c)
                walk(i.children[c]);
        })(item);
        return out;
    }
    function named(item, name) {
        if (!item)
            return null;
        if (item.objectName === name)
            return item;
        for (let c = 0; c < item.children.length; ++c) {
            const found = named(item.children[c], name);
            if (found)
                return found;
        }
        return null;
    }

    TestCase {
        name: "FriendsScreens"
        when: windowShown

        function init() {
            hapticsRecorder.clear();
            Haptics.enabled = true;
        }

        function test_friend_times_and_offsets() {
            const app = createTemporaryObject(fakeAppBloc, top);
            const a = createTemporaryObject(userCard, top, { user: ravi, appBloc: app, width: 336 });
            const b = createTemporaryObject(userCard, top, { user: karachi, appBloc: app, width: 336 });
            compare(named(a, "friendTime").shown, "14:30");
            compare(named(b, "friendTime").shown, "14:00");
            compare(named(a, "friendOffset").text, "+5:30");
            verify(named(a, "friendStatus").visible);
            // The dial moves the friend's time; the offset stays.
            app.currentTime = new Date(Date.UTC(2026, 11, 15, 10, 15));
            app.offsetSeconds = 4500;
            compare(named(a, "friendTime").shown, "15:45");
            compare(named(a, "friendTime").direction, "forward");
            app.offsetSeconds = 900;
            compare(named(a, "friendTime").direction, "reverse");
        }

        function test_friend_without_place_or_place_name() {
            const app = createTemporaryObject(fakeAppBloc, top);
            const none = createTemporaryObject(userCard, top, { user: mia, appBloc: app, width: 336 });
            verify(!named(none, "friendTime").visible);
            verify(!named(none, "friendOffset").visible);
            compare(visibleNamed(none, "friendStatus").length, 0);
            const zone = createTemporaryObject(userCard, top, { user: nameless, appBloc: app, width: 336 });
            verify(visibleNamed(zone, "friendTime").length === 1);
            // The place line names the zone, with the globe.
            let found = false;
            (function walk(i) {
                if (i.text === "Europe/Moscow")
                    found = true;
                if (i.source !== undefined && String(i.source).indexOf("globe.svg") >= 0)
                    found = found && true;
                for (let c = 0; c < i.children.length; ++c)
                    walk(i.children[c]);
            })(zone);
            verify(found);
        }

        function test_relative_offset_of_own_zone_is_zero() {
            const app = createTemporaryObject(fakeAppBloc, top);
            const utc = { id: "u", name: "U", status: "", avatar: "", placeName: "London",
                          timezone: "Etc/UTC" };
            const card = createTemporaryObject(userCard, top,
                                               { user: utc, appBloc: app, relativeOffset: true, width: 336 });
            compare(named(card, "friendOffset").text, "0");
        }

        function test_utc_label() {
            compare(FriendsTab.utcLabelFor(19800), "UTC +5");
            compare(FriendsTab.utcLabelFor(0), "UTC +0");
            compare(FriendsTab.utcLabelFor(-12600), "UTC -3");
            compare(FriendsTab.utcLabelFor(-1800), "UTC -0");
        }

        function test_requester_without_place_shows_utc() {
            const app = createTemporaryObject(fakeAppBloc, top);
            const card = createTemporaryObject(requestCard, top, { user: mia, appBloc: app, width: 336 });
            compare(named(card, "requesterTime").shown, "09:00");
            compare(named(card, "requesterPlace").text, "");
        }

        function test_accept_dims_both_buttons_at_once() {
            const app = createTemporaryObject(fakeAppBloc, top);
            const card = createTemporaryObject(requestCard, top, { user: ravi, appBloc: app, width: 336 });
            const accepted = createTemporaryObject(signalSpyComponent, top, { target: card, signalName: "accept" });
            const accept = named(card, "acceptButton");
            mouseClick(accept);
            compare(accepted.count, 1);
            verify(named(card, "acceptButton").disabled);
            verify(named(card, "declineButton").disabled);
            mouseClick(named(card, "declineButton"));
            mouseClick(accept);
            compare(accepted.count, 1);
        }

        Component { id: signalSpyComponent; SignalSpy {} }

        function test_slide_haptics_data() {
            return [
                { tag: "on", enabled: true, expected: ["lightImpact", "trackpadGeneric",
                                                       "lightImpact", "trackpadGeneric"] },
                { tag: "off", enabled: false, expected: [] }
            ];
        }
        function test_slide_haptics(data) {
            Haptics.enabled = data.enabled;
            const row = createTemporaryObject(friendActions, top, { width: 300 });
            for (const p of [0.1, 0.2, 0.29, 0.4, 0.6, 0.45, 0.2, 0.05])
                row.position = p;
            compare(hapticsRecorder.events, data.expected);
        }

        function test_confirmation_no_deletes_nothing_yes_deletes() {
            const row = createTemporaryObject(friendActions, top, { width: 300 });
            const deleted = createTemporaryObject(signalSpyComponent, top, { target: row, signalName: "deleteConfirmed" });
            row.open();
            tryCompare(row, "position", 0.3);
            row.confirmDelete(false);
            const no = named(row, "confirmNo") || findDialogButton("confirmNo");
            verify(no);
            tryVerify(() => no.visible);
            mouseClick(no);
            compare(deleted.count, 0);
            row.confirmDelete(false);
            const yes = findDialogButton("confirmYes");
            tryVerify(() => yes.visible);
            mouseClick(yes);
            compare(deleted.count, 1);
        }
        function findDialogButton(name) {
            return named(top.Window.window.contentItem, name);
        }

        function test_avatar_placeholder() {
            const empty = createTemporaryObject(avatar, top, { source: "" });
            verify(named(empty, "avatarPlaceholder").visible);
            const failing = createTemporaryObject(avatar, top, { source: "http://127.0.0.1:1/a.png" });
            tryVerify(() => failing.children[1].status === AvatarImage.Error, 5000);
            verify(named(failing, "avatarPlaceholder").visible);
            const odd = createTemporaryObject(avatar, top, { source: "file:///etc/hostname" });
            compare(odd.children[1].status, AvatarImage.Error);
        }

        function test_load_failure_hides_lists() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "", avatar: "" },
                        friends: [ravi], requests: [mia] });
            const screen = createTemporaryObject(authorized, top, {
                width: 336, height: 600, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            compare(visibleNamed(screen, "friendName").length, 1);
            compare(visibleNamed(screen, "requesterName").length, 1);
            verify(!named(screen, "loadFailure").visible);
            users.set({ isError: true });
            compare(visibleNamed(screen, "friendName").length, 0);
            compare(visibleNamed(screen, "requesterName").length, 0);
            compare(visibleNamed(screen, "loadFailure").length, 1);
            compare(visibleNamed(screen, "addFriendsButton").length, 1);
            compare(visibleNamed(screen, "meName").length, 1);
        }

        function test_pull_to_refresh_ends_when_loading_is_over() {
            const users = createTemporaryObject(fakeUserBloc, top);
            const screen = createTemporaryObject(authorized, top, {
                width: 336, height: 600, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            const flick = named(screen, "friendsFlickable");
            mousePress(flick, 150, 150);
            for (let y = 160; y <= 400; y += 20)
                mouseMove(flick, 150, y);
            mouseRelease(flick, 150, 400);
            compare(users.calls, ["refresh"]);
            verify(screen.refreshPending);
            users.set({ isLoading: true });
            verify(screen.refreshPending);
            users.set({ isLoading: false });
            verify(!screen.refreshPending);
            // A refresh whose next state already has loading over ends at that state.
            screen.refresh();
            users.set({ friends: [] });
            verify(!screen.refreshPending);
        }

        function test_status_field_kept_while_typing() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "Old", avatar: "" } });
            const card = createTemporaryObject(meCard, top, {
                width: 336, height: 80, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            const field = card.statusField;
            compare(field.text, "Old");
            compare(users.calls, []); // showing the stored status sends nothing
            field.forceActiveFocus();
            field.selectAll();
            keyClick(Qt.Key_N);
            keyClick(Qt.Key_E);
            compare(field.text, "ne");
            users.set({ userData: { id: "me", name: "Me", status: "Older", avatar: "" } });
            compare(field.text, "ne");
            compare(users.calls[users.calls.length - 1], "status ne");
            field.focus = false;
            top.forceActiveFocus();
            compare(field.text, "Older");
            compare(field.cursorPosition, 5);
            compare(field.maximumLength, 200);
        }

        function test_copy_email_without_user_copies_empty() {
            const users = createTemporaryObject(fakeUserBloc, top);
            const card = createTemporaryObject(meCard, top, {
                width: 336, height: 80, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            FriendsTab.copyToClipboard("something");
            const entry = named(card.actions.menu.contentItem, "copyEmail")
                          || card.actions.menu.itemAt(0);
            entry.triggered();
            const probe = createTemporaryObject(clipboardProbe, top);
            probe.paste();
            compare(probe.text, "");
        }

        function test_search_results_and_no_results() {
            const users = createTemporaryObject(fakeUserBloc, top);
            const searching = createTemporaryObject(fakeSearchBloc, top);
            const screen = createTemporaryObject(search, top, {
                width: 360, height: 600, userBloc: users, searchUsersBloc: searching });
            tryVerify(() => screen.input.field.activeFocus);
            keyClick(Qt.Key_Z);
            compare(searching.queries, ["z"]);
            verify(named(screen, "noResults").visible);
            searching.isLoading = true;
            verify(!named(screen, "noResults").visible);
            searching.isLoading = false;
            searching.results = [{ id: "s1", name: "Sam", email: "sam@x.org", avatar: "" }];
            const closed = createTemporaryObject(signalSpyComponent, top, { target: screen, signalName: "closed" });
            const add = visibleNamed(screen, "addButton");
            compare(add.length, 1);
            mouseClick(add[0]);
            compare(users.calls, ["request s1"]);
            tryCompare(closed, "count", 1);
            searching.results = [];
            screen.input.text = "";
            verify(!named(screen, "noResults").visible);
        }

        function test_signed_out_screens() {
            const auth = createTemporaryObject(fakeAuthBloc, top);
            const screen = createTemporaryObject(nonAuthorized, top, {
                width: 336, height: 600, authBloc: auth, signInTimeout: 100 });
            const button = named(screen, "signInButton");
            verify(button.visible);
            mouseClick(button);
            compare(auth.logins, 1);
            verify(screen.waiting);
            verify(named(screen, "cancelSignIn").visible);
            mouseClick(button); // waiting: no second sign-in from the dimmed button
            compare(auth.logins, 1);
            mouseClick(named(screen, "cancelSignIn"));
            verify(!screen.waiting);
            compare(auth.cancels, 1);
            // An abandoned sign-in gives up by itself.
            mouseClick(button);
            tryVerify(() => !screen.waiting, 2000);
            compare(auth.cancels, 2);

            const none = createTemporaryObject(fakeAuthBloc, top, { backendConfigured: false });
            const off = createTemporaryObject(nonAuthorized, top, { width: 336, height: 600, authBloc: none });
            verify(!named(off, "signInButton").visible);
        }
    }
}
