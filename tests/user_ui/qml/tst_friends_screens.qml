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
            property var busyIds: []
            property bool listsLoaded: true
            property bool statusNotSaved: false
            property bool statusReplaced: false
            property var calls: []
            signal actionFailed(string userId, string action)
            signal actionSucceeded(string userId, string action)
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
            property string refusedBackendAddress: ""
            property int logins: 0
            property int cancels: 0
            function loginByGoogle() { logins += 1; }
            function cancelLogin() { cancels += 1; }
            function logout() { signedIn = false; }
            property var otherProviders: []
            property var chosen: []
            function loginWith(name) { chosen = chosen.concat([name]); }
        }
    }
    Component {
        id: fakeBackendBloc
        QtObject {
            property string address: ""
            property bool checking: false
            property string error: ""
            property var asked: []
            function setAddress(text) { asked = asked.concat([text]); }
        }
    }
    Component {
        id: fakeSearchBloc
        QtObject {
            property bool isLoading: false
            property var results: []
            property var queries: []
            property int refreshes: 0
            function search(q) { queries = queries.concat([q]); }
            function refresh() { refreshes += 1; }
        }
    }
    Component { id: userCard; UserCard {} }
    Component { id: requestCard; UserRequestCard {} }
    Component { id: friendActions; UserFriendActions { Rectangle { width: 300; height: 60 } } }
    Component { id: avatar; Avatar {} }
    Component { id: authorized; AuthorizedScreen {} }
    Component { id: nonAuthorized; NonAuthorizedScreen {} }
    Component { id: usersScreen; UsersScreen {} }
    Component { id: search; SearchUsersScreen {} }
    Component { id: meCard; MeCardController {} }
    Component { id: myRequestsScreen; MyRequestsScreen {} }
    Component { id: placeCard; PlaceCard {} }
    Component { id: searchItem; SearchItem {} }
    Component {
        id: fakePlacesBloc
        QtObject {
            property var currentUserPlace: ({})
            property string permission: "granted"
            property bool isUserLocationLoading: false
            function getUserLocation() {}
        }
    }
    Component { id: placeHeader; PlaceHeader {} }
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

        // A friend whose date is not the user's (here UTC) says so beside the offset and in the
        // card's description; the dial's shifted time counts.
        function test_friend_day_word() {
            const app = createTemporaryObject(fakeAppBloc, top); // 09:00 UTC, 15 December
            const apia = { id: "a1", name: "Ana", status: "", avatar: "", placeName: "Apia",
                           timezone: "Pacific/Apia" };
            const pago = { id: "p1", name: "Pita", status: "", avatar: "", placeName: "Pago Pago",
                           timezone: "Pacific/Pago_Pago" };
            const a = createTemporaryObject(userCard, top, { user: apia, appBloc: app, width: 336 });
            const p = createTemporaryObject(userCard, top, { user: pago, appBloc: app, width: 336 });
            compare(named(a, "friendTime").shown, "22:00");
            compare(named(p, "friendTime").shown, "22:00");
            compare(named(a, "dayWord").text, "");
            verify(!named(a, "dayWord").visible);
            compare(named(p, "dayWord").text, "Yesterday");
            verify(named(p, "dayWord").visible);
            verify(p.Accessible.description.indexOf("Yesterday, -11") >= 0, p.Accessible.description);
            // Two hours on: past midnight in Apia, the day has come in Pago Pago.
            app.currentTime = new Date(Date.UTC(2026, 11, 15, 11, 0));
            app.offsetSeconds = 7200;
            compare(named(a, "dayWord").text, "Tomorrow");
            verify(a.Accessible.description.indexOf("Tomorrow, +13") >= 0, a.Accessible.description);
            compare(named(p, "dayWord").text, "");
            // The name keeps clear of the word and the offset.
            const name = named(a, "friendName");
            verify(name.x + name.width <= named(a, "dayWord").x);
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
            compare(FriendsTab.utcLabelFor(19800), "UTC +5:30");  // Kolkata
            compare(FriendsTab.utcLabelFor(20700), "UTC +5:45");  // Kathmandu
            compare(FriendsTab.utcLabelFor(3600), "UTC +1");
            compare(FriendsTab.utcLabelFor(0), "UTC +0");
            compare(FriendsTab.utcLabelFor(-12600), "UTC -3:30");
            compare(FriendsTab.utcLabelFor(-1800), "UTC -0:30");
        }

        function test_requester_without_place_shows_utc() {
            const app = createTemporaryObject(fakeAppBloc, top);
            const card = createTemporaryObject(requestCard, top, { user: mia, appBloc: app, width: 336 });
            compare(named(card, "requesterTime").shown, "09:00");
            compare(named(card, "requesterPlace").text, "");
            // Marked as UTC: it is not the requester's own time.
            verify(named(card, "requesterTimeUtc").visible);
            compare(named(card, "requesterTimeUtc").text, "UTC +0");
            compare(named(card, "requesterTime").Accessible.name, "UTC +0 09:00");
            const placed = createTemporaryObject(requestCard, top, {
                user: { id: "p1", name: "Ravi", timezone: "Asia/Kolkata", placeName: "Pune" },
                appBloc: app, width: 336 });
            verify(!named(placed, "requesterTimeUtc").visible);
            compare(named(placed, "requesterTime").shown, "14:30");
        }

        // A typed status that gave way to one set elsewhere says so on my card.
        function test_replaced_status_is_said() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "Set on the phone" } });
            const screen = signedInScreen(users);
            verify(!named(screen, "statusReplaced").visible);
            users.set({ statusReplaced: true });
            tryVerify(() => named(screen, "statusReplaced").visible);
            compare(named(screen, "statusField").text, "Set on the phone");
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

        function test_load_failure_keeps_lists() {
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
            // The last lists stay beside the error.
            compare(visibleNamed(screen, "friendName").length, 1);
            compare(visibleNamed(screen, "requesterName").length, 1);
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

        // The status field's text menu is the app's themed one: a right click opens it, Copy
        // copies, Escape closes it back to the field; Shift+F10 opens it from the keyboard.
        function test_status_text_menu() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "Walking", avatar: "" } });
            const card = createTemporaryObject(meCard, top, {
                width: 336, height: 80, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            waitForRendering(card);
            const field = card.statusField;
            FriendsTab.copyToClipboard("something");
            mouseClick(field);
            keyClick(Qt.Key_A, Qt.ControlModifier);
            mouseClick(field, 10, field.height / 2, Qt.RightButton);
            let menu = null;
            tryVerify(() => (menu = named(top, "statusTextMenu") || findMenu()) && menu.opened);
            compare(menu.background.color, AppTheme.background);
            const copy = named(menu.contentItem, "copyItem");
            verify(copy.enabled);
            compare(copy.Accessible.name, "Copy");
            wait(menu.guardInterval);
            mouseClick(copy);
            tryCompare(menu, "visible", false);
            verify(field.activeFocus);
            const probe = createTemporaryObject(clipboardProbe, top);
            probe.paste();
            compare(probe.text, "Walking");
            mouseClick(field);
            keyClick(Qt.Key_F10, Qt.ShiftModifier);
            tryCompare(menu, "opened", true);
            keyClick(Qt.Key_Escape);
            tryCompare(menu, "visible", false);
            verify(field.activeFocus);
            compare(field.text, "Walking");
            compare(users.calls, []);
        }
        function findMenu() {
            const loader = named(top, "statusTextMenuLoader");
            return loader ? loader.item : null;
        }

        // A record without an e-mail: "Copy email" empties the clipboard rather than leaving
        // what was there.
        function test_copy_email_without_an_email_copies_empty() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "", avatar: "" } });
            const card = createTemporaryObject(meCard, top, {
                width: 336, height: 80, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            FriendsTab.copyToClipboard("something");
            waitForRendering(card);
            mouseClick(card.actions);
            tryVerify(() => card.actions.menu && card.actions.menu.opened);
            const entry = named(card.actions.menu.contentItem, "copyEmail")
                          || card.actions.menu.itemAt(0);
            mouseClick(entry);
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
            // A failed Add says so and the sheet stays; a second try that works closes it.
            users.actionFailed("s1", "add");
            wait(50);
            compare(closed.count, 0);
            compare(visibleNamed(screen, "actionFailure").length, 1);
            verify(!visibleNamed(screen, "addButton")[0].disabled);
            mouseClick(visibleNamed(screen, "addButton")[0]);
            compare(users.calls, ["request s1", "request s1"]);
            users.actionSucceeded("s1", "add");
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

        }

        // No server: what is needed in the user's words and the field for its address (no file
        // to edit); the address goes to the server check by Enter or "Connect", and why it was
        // not kept is said under the field. All of it reaches screen readers, and nothing that
        // belongs to signing in is offered.
        // Google always, then a button per further provider in the server's order; each starts
        // its own sign-in, and all wait while the browser page is open.
        function test_further_providers() {
            const auth = createTemporaryObject(fakeAuthBloc, top);
            auth.otherProviders = [{ name: "github", displayName: "GitHub" },
                                   { name: "oidc", displayName: "<b>Acme</b> SSO" }];
            const screen = createTemporaryObject(nonAuthorized, top, {
                width: 336, height: 600, authBloc: auth });
            waitForRendering(screen);
            const google = named(screen, "signInButton");
            const github = named(screen, "signInWith_github");
            const oidc = named(screen, "signInWith_oidc");
            verify(google && github && oidc);
            verify(github.mapToItem(screen, 0, 0).y > google.mapToItem(screen, 0, 0).y);
            verify(oidc.mapToItem(screen, 0, 0).y > github.mapToItem(screen, 0, 0).y);
            compare(github.Accessible.name, "Login by GitHub");
            compare(oidc.text, "Login by <b>Acme</b> SSO"); // shown as plain text
            mouseClick(oidc);
            compare(auth.chosen, ["oidc"]);
            verify(github.disabled && google.disabled);
            mouseClick(github);
            compare(auth.chosen, ["oidc"]);
            mouseClick(named(screen, "cancelSignIn"));
            verify(!github.disabled);
            // None offered: Google alone.
            auth.otherProviders = [];
            tryVerify(() => !named(screen, "signInWith_github"));
            verify(google.visible);
            compare(auth.logins, 0);
        }

        function test_no_backend_screen() {
            const none = createTemporaryObject(fakeAuthBloc, top, { backendConfigured: false });
            const backend = createTemporaryObject(fakeBackendBloc, top);
            const off = createTemporaryObject(nonAuthorized, top, {
                width: 336, height: 600, authBloc: none, backendBloc: backend });
            waitForRendering(off);
            verify(!named(off, "signInButton"));
            verify(!named(off, "cancelSignIn"));
            verify(!named(off, "welcomeTitle").visible);
            verify(named(off, "welcomeTitle").Accessible.ignored);
            const message = named(off, "noBackendMessage");
            compare(message.text, "Friends need a Hourlune server.");
            compare(message.Accessible.name, message.text);
            verify(named(off, "noBackendHint").visible);
            verify(!named(off, "refusedAddress").visible);
            verify(!named(off, "settingsFilePath"));

            const input = named(off, "serverAddressField");
            verify(input && input.visible);
            compare(input.field.Accessible.name, "Server address");
            mouseClick(input.field);
            verify(input.field.activeFocus);
            for (const c of "https://pb.example.org")
                keyClick(c);
            keyClick(Qt.Key_Return);
            compare(backend.asked, ["https://pb.example.org"]);
            mouseClick(named(off, "serverAddressConnect"));
            compare(backend.asked.length, 2);
            // While the server is checked, nothing more is sent.
            backend.checking = true;
            mouseClick(named(off, "serverAddressConnect"));
            keyClick(Qt.Key_Return);
            compare(backend.asked.length, 2);
            backend.checking = false;
            const error = named(off, "serverAddressError");
            verify(!error.visible);
            backend.error = "This address does not lead to a Hourlune server.";
            verify(error.visible);
            compare(error.text, backend.error);
            compare(error.Accessible.role, Accessible.AlertMessage);

            const refusedAuth = createTemporaryObject(fakeAuthBloc, top, {
                backendConfigured: false });
            refusedAuth.refusedBackendAddress = "http://pb.example.org";
            const refused = createTemporaryObject(nonAuthorized, top, {
                width: 336, height: 600, authBloc: refusedAuth, backendBloc: backend });
            compare(named(refused, "noBackendMessage").text,
                    "The server address set for Hourlune is refused: it must start "
                    + "with https:// (plain http only for a server on this computer).");
            verify(named(refused, "serverAddressField").visible);
            verify(named(refused, "refusedAddress").visible);
            compare(named(refused, "refusedAddress").text, "http://pb.example.org");
            compare(named(refused, "refusedAddress").Accessible.name, "http://pb.example.org");
        }

        // --- the list, busy flags, failures --------------------------------------------------

        function signedInScreen(users) {
            const screen = createTemporaryObject(authorized, top, {
                width: 336, height: 600, userBloc: users, openModal: (component, props) => null,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            waitForRendering(screen);
            return screen;
        }
        function copyOf(list) {
            return list.map(u => Object.assign({}, u));
        }

        function test_skeleton_rows_until_the_lists_load() {
            const users = createTemporaryObject(fakeUserBloc, top, { listsLoaded: false });
            const screen = signedInScreen(users);
            verify(visibleNamed(screen, "friendSkeleton").length > 0);
            compare(visibleNamed(screen, "noFriends").length, 0);
            users.set({ listsLoaded: true });
            tryVerify(() => visibleNamed(screen, "friendSkeleton").length === 0);
            tryVerify(() => visibleNamed(screen, "noFriends").length === 1);
            users.set({ friends: [ravi] });
            tryVerify(() => visibleNamed(screen, "noFriends").length === 0);
            tryVerify(() => visibleNamed(screen, "friendName").length === 1);
        }

        // Lists that arrive after the screen was made fill in over a few frames: the rows on
        // screen all complete, none left a placeholder; later rows scrolled in come at once.
        function test_rows_of_arriving_lists_all_complete() {
            const users = createTemporaryObject(fakeUserBloc, top, { listsLoaded: false });
            const screen = signedInScreen(users);
            const many = [];
            for (let i = 0; i < 60; ++i)
                many.push({ id: "f" + i, name: "Friend " + i, status: "", avatar: "",
                            placeName: "Oslo", timezone: "Europe/Oslo" });
            users.set({ listsLoaded: true, friends: many });
            tryVerify(() => visibleNamed(screen, "friendName").length >= 5);
            tryCompare(visibleNamed(screen, "rowPlaceholder"), "length", 0);
            compare(visibleNamed(screen, "noFriends").length, 0);
            const flick = named(screen, "friendsFlickable");
            flick.positionViewAtEnd();
            waitForRendering(screen);
            compare(visibleNamed(screen, "rowPlaceholder").length, 0);
            verify(visibleNamed(screen, "friendName").some(t => t.text === "Friend 59"));
        }

        // Signing in while the tab is open: the sign-in screen stays (not offered) until the
        // signed-in screen is complete, so the tab is never blank; signing out shows it at once.
        function test_signing_in_never_leaves_the_tab_blank() {
            const auth = createTemporaryObject(fakeAuthBloc, top);
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "", avatar: "" },
                        friends: [ravi] });
            const screen = createTemporaryObject(usersScreen, top, {
                width: 336, height: 600, authBloc: auth, userBloc: users,
                appBloc: createTemporaryObject(fakeAppBloc, top),
                openModal: (component, props) => null });
            waitForRendering(screen);
            verify(named(screen, "signInButton").visible);
            auth.signedIn = true;
            const shown = () => visibleNamed(screen, "signInButton").length
                                + visibleNamed(screen, "meCard").length;
            verify(shown() > 0);
            if (visibleNamed(screen, "signInButton").length > 0)
                verify(!named(screen, "signInButton").enabled);
            tryVerify(() => visibleNamed(screen, "friendName").length === 1);
            compare(visibleNamed(screen, "signInButton").length, 0);
            verify(named(screen.current, "meCard"));
            auth.signedIn = false;
            verify(named(screen, "signInButton").visible);
            compare(visibleNamed(screen, "meCard").length, 0);
        }

        function test_double_click_sends_once_data() {
            return [
                { tag: "accept", button: "acceptButton", call: "accept m1" },
                { tag: "decline", button: "declineButton", call: "reject m1" },
                { tag: "delete", button: "confirmYes", call: "remove r1" },
                { tag: "add", button: "addButton", call: "request s1" },
                { tag: "cancel", button: "cancelButton", call: "cancel z1" }
            ];
        }
        function test_double_click_sends_once(data) {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "", avatar: "" },
                        friends: [ravi], requests: [mia],
                        myRequests: [{ id: "z1", name: "Zed", email: "zed@x.org", avatar: "" }] });
            let screen;
            if (data.tag === "add") {
                const searching = createTemporaryObject(fakeSearchBloc, top);
                searching.results = [{ id: "s1", name: "Sam", email: "sam@x.org", avatar: "", relation: "none" }];
                screen = createTemporaryObject(search, top, { width: 360, height: 600, userBloc: users,
                                                              searchUsersBloc: searching });
            } else if (data.tag === "cancel") {
                screen = createTemporaryObject(myRequestsScreen, top, { width: 360, height: 600, userBloc: users });
            } else {
                screen = signedInScreen(users);
            }
            if (data.tag === "delete") {
                const row = screen.usersList.itemAtIndex(0).row;
                row.open();
                tryCompare(row, "position", 0.3);
                mouseClick(row.deleteAction, row.deleteAction.width - 30, row.deleteAction.height / 2);
                tryVerify(() => findDialogButton("confirmYes") && findDialogButton("confirmYes").visible);
            }
            const button = data.tag === "delete" ? findDialogButton("confirmYes")
                                                 : visibleNamed(screen, data.button)[0];
            verify(button);
            mouseDoubleClickSequence(button);
            wait(50);
            compare(users.calls.filter(c => c === data.call).length, 1);
            // A third click while the action is in flight sends nothing either.
            if (button.visible)
                mouseClick(button);
            compare(users.calls.filter(c => c === data.call).length, 1);
        }

        function test_failed_actions_are_said_and_leave_cards_usable_data() {
            return [
                { tag: "accept", button: "acceptButton", id: "m1", call: "accept m1" },
                { tag: "decline", button: "declineButton", id: "m1", call: "reject m1" },
                { tag: "delete", button: "deleteAction", id: "r1", call: "remove r1" }
            ];
        }
        function test_failed_actions_are_said_and_leave_cards_usable(data) {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ friends: [ravi], requests: [mia] });
            const screen = signedInScreen(users);
            if (data.tag === "delete") {
                const row = screen.usersList.itemAtIndex(0).row;
                row.confirmDelete(false);
                const yes = findDialogButton("confirmYes");
                tryVerify(() => yes.visible);
                mouseClick(yes);
            } else {
                mouseClick(visibleNamed(screen, data.button)[0]);
            }
            compare(users.calls, [data.call]);
            verify(screen.tracker.busy(data.id));
            // A refresh with new copies of the same people keeps the busy flag.
            users.set({ friends: copyOf(users.friends), requests: copyOf(users.requests) });
            verify(screen.tracker.busy(data.id));
            if (data.tag !== "delete")
                verify(visibleNamed(screen, data.button)[0].disabled);
            users.actionFailed(data.id, data.tag);
            verify(!screen.tracker.busy(data.id));
            const failure = visibleNamed(screen, "actionFailure");
            compare(failure.length, 1);
            verify(failure[0].text.length > 0);
            if (data.tag === "delete") {
                const row = screen.usersList.itemAtIndex(0).row;
                compare(row.position, 0);
                verify(row.height > 0);
                row.confirmDelete(false);
                const yes = findDialogButton("confirmYes");
                tryVerify(() => yes.visible);
                mouseClick(yes);
            } else {
                verify(!visibleNamed(screen, data.button)[0].disabled);
                mouseClick(visibleNamed(screen, data.button)[0]);
            }
            compare(users.calls, [data.call, data.call]);
            compare(visibleNamed(screen, "actionFailure").length, 0);
        }

        function test_refresh_keeps_open_row_and_dialog() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ friends: [ravi, karachi] });
            const screen = signedInScreen(users);
            const list = screen.usersList;
            tryVerify(() => list.itemAtIndex(1) !== null);
            const row = list.itemAtIndex(1).row;
            row.open();
            tryCompare(row, "position", 0.3);
            // New copies, Ravi with a new status and a newcomer in front: rows are matched by id.
            const changed = Object.assign({}, ravi, { status: "Moved" });
            users.set({ friends: [mia, changed, Object.assign({}, karachi)] });
            compare(list.count, 3);
            tryVerify(() => list.itemAtIndex(2) !== null);
            compare(list.itemAtIndex(2).row, row);
            compare(row.position, 0.3);
            compare(named(list.itemAtIndex(1), "friendStatus").text, "Moved");
            row.confirmDelete(false);
            const yes = findDialogButton("confirmYes");
            tryVerify(() => yes.visible);
            users.set({ friends: copyOf(users.friends) });
            verify(yes.visible);
            mouseClick(yes);
            compare(users.calls, ["remove k1"]);
        }

        function test_search_shows_standing_and_refreshes_on_open() {
            const users = createTemporaryObject(fakeUserBloc, top);
            const searching = createTemporaryObject(fakeSearchBloc, top);
            searching.results = [
                { id: "a", name: "A", email: "a@x.org", avatar: "", relation: "none" },
                { id: "b", name: "B", email: "b@x.org", avatar: "", relation: "friend" },
                { id: "c", name: "C", email: "c@x.org", avatar: "", relation: "requested" },
                { id: "d", name: "D", email: "d@x.org", avatar: "", relation: "askedYou" }
            ];
            const screen = createTemporaryObject(search, top, { width: 360, height: 600, userBloc: users,
                                                                searchUsersBloc: searching });
            compare(searching.refreshes, 1);
            tryVerify(() => visibleNamed(screen, "addButton").length === 1);
            tryVerify(() => visibleNamed(screen, "acceptButton").length === 1);
            compare(visibleNamed(screen, "relation").map(t => t.text), ["Friend", "Requested", "Asked you"]);
            mouseClick(visibleNamed(screen, "acceptButton")[0]);
            compare(users.calls, ["accept d"]);
        }

        function test_search_keyboard_chooses_highlighted() {
            const users = createTemporaryObject(fakeUserBloc, top);
            const searching = createTemporaryObject(fakeSearchBloc, top);
            const screen = createTemporaryObject(search, top, { width: 360, height: 600, userBloc: users,
                                                                searchUsersBloc: searching });
            tryVerify(() => screen.input.field.activeFocus);
            keyClick(Qt.Key_S);
            searching.results = [
                { id: "a", name: "A", email: "a@x.org", avatar: "", relation: "none" },
                { id: "b", name: "B", email: "b@x.org", avatar: "", relation: "friend" },
                { id: "d", name: "D", email: "d@x.org", avatar: "", relation: "askedYou" }
            ];
            compare(screen.highlighted, 0);
            keyClick(Qt.Key_Return); // the first by default
            compare(users.calls, ["request a"]);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Down); // stays on the last
            compare(screen.highlighted, 2);
            keyClick(Qt.Key_Up);
            compare(screen.highlighted, 1);
            keyClick(Qt.Key_Return); // a friend: nothing to do
            compare(users.calls, ["request a"]);
            keyClick(Qt.Key_Down);
            keyClick(Qt.Key_Enter);
            compare(users.calls, ["request a", "accept d"]);
            verify(screen.input.field.activeFocus);
        }

        function test_keyboard_walk_of_the_friends_tab() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "", avatar: "" },
                        friends: [ravi], requests: [mia] });
            const screen = signedInScreen(users);
            const refreshes = () => users.calls.filter(c => c === "refresh").length;
            screen.meCard.statusField.forceActiveFocus();
            const seen = [];
            for (let i = 0; i < 7; ++i) {
                const item = top.Window.activeFocusItem;
                seen.push(item.objectName || item.Accessible.name);
                keyClick(Qt.Key_Tab);
            }
            // Typing into the status field.
            screen.meCard.statusField.forceActiveFocus();
            keyClick(Qt.Key_H);
            keyClick(Qt.Key_I);
            compare(screen.meCard.statusField.text, "hi");
            compare(users.calls[users.calls.length - 1], "status hi");
            verify(seen.indexOf("statusField") >= 0);
            verify(seen.indexOf("Ravi") >= 0, seen);           // the friend's row
            verify(seen.indexOf("acceptButton") >= 0, seen);
            verify(seen.indexOf("declineButton") >= 0, seen);
            verify(seen.indexOf("addFriendsButton") >= 0, seen);
            // Enter on a friend's row uncovers Delete and moves to it; Enter there asks.
            const row = screen.usersList.itemAtIndex(0).row;
            row.forceActiveFocus();
            keyClick(Qt.Key_Return);
            verify(row.deleteAction.activeFocus);
            keyClick(Qt.Key_Return);
            tryVerify(() => findDialogButton("confirmNo") && findDialogButton("confirmNo").visible);
            verify(findDialogButton("confirmNo").activeFocus);
            keyClick(Qt.Key_Tab);
            verify(findDialogButton("confirmYes").activeFocus);
            keyClick(Qt.Key_Space);
            compare(users.calls[users.calls.length - 1], "remove r1");
            // F5 and Ctrl+R refresh.
            const before = refreshes();
            screen.refreshPending = false;
            keyClick(Qt.Key_F5);
            screen.refreshPending = false;
            keyClick(Qt.Key_R, Qt.ControlModifier);
            compare(refreshes(), before + 2);
        }

        function test_me_card_menu_through_accessibility() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: "Me", status: "", avatar: "", email: "me@x.org" } });
            const card = createTemporaryObject(meCard, top, { width: 336, height: 80, userBloc: users,
                                                              appBloc: createTemporaryObject(fakeAppBloc, top) });
            const refreshed = createTemporaryObject(signalSpyComponent, top, { target: card, signalName: "refresh" });
            // Opened as a screen reader opens it.
            card.actions.Accessible.pressAction();
            tryVerify(() => card.actions.menu && card.actions.menu.opened);
            const menu = card.actions.menu;
            let entry = null;
            for (let i = 0; i < menu.count; ++i) {
                if (menu.itemAt(i).objectName === "refresh")
                    entry = menu.itemAt(i);
            }
            verify(entry);
            compare(entry.Accessible.name, "Refresh");
            entry.Accessible.pressAction();
            compare(refreshed.count, 1);
            compare(named(card, "meName").Accessible.name, "Me");
            verify(named(card, "meOffset").text.indexOf("UTC") === 0);
        }

        // --- hostile text: everything from other people shows literally ----------------------

        function test_hostile_text_shows_literally_data() {
            const longText = "W".repeat(3000);
            return [
                { tag: "bold", value: "<b>x</b>" },
                { tag: "img-http", value: "<b>x</b><img src='http://127.0.0.1:9/t.png'>" },
                { tag: "img-file", value: "<img src='file:///etc/passwd'>" },
                { tag: "img-stdin", value: "<img src='/dev/stdin'>" },
                { tag: "link", value: "<a href='https://evil.example'>click</a>" },
                { tag: "long", value: longText },
                { tag: "rtl-zero-width", value: "\u202Eevil\u200B\u200Dname\u202C" },
                { tag: "newlines", value: "line one\nline two\r\nthree" },
                { tag: "cyrillic", value: "Владимир <i>Путешественник</i>" },
                { tag: "entities", value: "&lt;b&gt; &amp; &#x41;" }
            ];
        }
        function textsShowing(item, value, out) {
            if (!item)
                return out;
            if (item.visible && item.textFormat !== undefined && item.text === value)
                out.push(item);
            for (let c = 0; c < item.children.length; ++c)
                textsShowing(item.children[c], value, out);
            return out;
        }
        function checkShown(root, value, atLeast, what) {
            const texts = textsShowing(root, value, []);
            verify(texts.length >= atLeast, what + ": " + texts.length + " texts show the value");
            for (const t of texts) {
                compare(t.textFormat, Text.PlainText, what + " " + t.objectName);
                // Nothing runs past the screen's right edge.
                const right = t.mapToItem(top, t.width, 0).x;
                verify(right <= top.width + 1, what + " " + t.objectName + " ends at " + right);
            }
        }
        function test_hostile_text_shows_literally(data) {
            const v = data.value;
            const hostile = { id: "h1", name: v, status: v, avatar: "file:///etc/passwd",
                              email: v, placeName: v, timezone: "Asia/Kolkata" };
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ userData: { id: "me", name: v, status: v, avatar: "", email: v },
                        friends: [hostile], requests: [Object.assign({}, hostile, { id: "h2" })],
                        myRequests: [{ id: "h3", name: v, email: v, avatar: "" }] });
            const screen = signedInScreen(users);
            // My name, the friend's name, status and place, the requester's name and place.
            checkShown(screen, v, 6, "friends screen");
            const requests = createTemporaryObject(myRequestsScreen, top, { width: 360, height: 600, userBloc: users });
            checkShown(requests, v, 2, "my requests");
            const searching = createTemporaryObject(fakeSearchBloc, top);
            searching.results = [{ id: "h4", name: v, email: v, avatar: "data:image/png;base64,AA==", relation: "none" }];
            const found = createTemporaryObject(search, top, { width: 360, height: 600, userBloc: users,
                                                               searchUsersBloc: searching });
            checkShown(found, v, 2, "search");
            // Avatars from such addresses are never loaded.
            for (const a of visibleNamed(screen, "avatarPlaceholder"))
                verify(a.visible);
            // Places: a card, a search hit, the header.
            const card = createTemporaryObject(placeCard, top, {
                width: 336, place: { id: "p", name: v, description: v, timezone: "Europe/Berlin" },
                time: new Date(Date.UTC(2026, 11, 15, 9, 0)) });
            checkShown(card, v, 2, "place card");
            const hit = createTemporaryObject(searchItem, top, { width: 336, title: v, subtitle: v });
            checkShown(hit, v, 2, "place search hit");
            const places = createTemporaryObject(fakePlacesBloc, top, {
                currentUserPlace: { name: v, description: v, timezone: "Europe/Berlin" } });
            const header = createTemporaryObject(placeHeader, top, {
                width: 336, height: 300, placesBloc: places,
                appBloc: createTemporaryObject(fakeAppBloc, top) });
            checkShown(header, v, 1, "place header");
        }

        function test_slide_row_with_the_mouse() {
            const users = createTemporaryObject(fakeUserBloc, top);
            users.set({ friends: [ravi] });
            const screen = signedInScreen(users);
            tryVerify(() => screen.usersList.itemAtIndex(0) !== null);
            const row = screen.usersList.itemAtIndex(0).row;
            mousePress(row, 200, 20);
            for (let dx = 10; dx <= 150; dx += 10)
                mouseMove(row, 200 - dx, 20);
            mouseRelease(row, 50, 20);
            tryCompare(row, "position", 0.3);
        }
    }
}
