import QtQuick
import Hourlune

// The friend actions a screen started and how they ended, by user id. An action on a user who
// has one in flight (here or in the state container's `busyIds`) is not sent again, so a double
// click sends it once; a failure is kept until the next try, for the card to say so.
QtObject {
    id: tracker

    property QtObject userBloc
    // user id -> action, from the tap until the state container reports the end.
    property var pending: ({})
    // user id -> the action that failed last.
    property var failures: ({})
    readonly property var busyIds: userBloc && userBloc.busyIds !== undefined
                                   ? userBloc.busyIds : []
    // Whether the state container reports how actions end (`actionSucceeded`/`actionFailed`).
    readonly property bool reportsEnds: userBloc !== null && userBloc.busyIds !== undefined

    signal succeeded(string userId, string action)
    signal failed(string userId, string action)

    // Whether an action (one of `actions` when given) is in flight for the user.
    function busy(userId, actions) {
        const action = pending[userId];
        if (action !== undefined && (!actions || actions.indexOf(action) >= 0))
            return true;
        return busyIds.indexOf(userId) >= 0;
    }
    function failure(userId) {
        return failures[userId] || "";
    }
    // Sends `action` for `userId` with `send()` unless one is in flight; true when sent.
    function run(userId, action, send) {
        if (!userId || busy(userId))
            return false;
        pending = with_(pending, userId, action);
        failures = without_(failures, userId);
        send();
        return true;
    }
    // What a failure says on screen.
    function failureText(action) {
        switch (action) {
        case "add": return qsTranslate("AppLocalizations", "Could not send the request. Try again.");
        case "accept": return qsTranslate("AppLocalizations", "Could not accept. Try again.");
        case "decline": return qsTranslate("AppLocalizations", "Could not decline. Try again.");
        case "cancel": return qsTranslate("AppLocalizations", "Could not cancel. Try again.");
        case "delete": return qsTranslate("AppLocalizations", "Could not delete. Try again.");
        }
        return action ? qsTranslate("AppLocalizations", "Something went wrong. Try again.") : "";
    }

    function with_(map, key, value) {
        const copy = Object.assign({}, map);
        copy[key] = value;
        return copy;
    }
    function without_(map, key) {
        if (map[key] === undefined)
            return map;
        const copy = Object.assign({}, map);
        delete copy[key];
        return copy;
    }

    // A state container that does not report ends: an action is over once the user has moved
    // to the list it leads to.
    function prune() {
        if (Object.keys(pending).length === 0)
            return;
        const ids = list => (list || []).map(u => u.id);
        const friends = ids(userBloc.friends), requests = ids(userBloc.requests);
        const mine = ids(userBloc.myRequests);
        let next = pending;
        for (const id in pending) {
            const action = pending[id];
            const done = action === "accept" || action === "decline" ? requests.indexOf(id) < 0
                       : action === "delete" ? friends.indexOf(id) < 0
                       : action === "cancel" ? mine.indexOf(id) < 0
                       : action === "add" ? mine.indexOf(id) >= 0 : true;
            if (done)
                next = without_(next, id);
        }
        pending = next;
    }

    property Connections states: Connections {
        target: tracker.userBloc
        enabled: !tracker.reportsEnds
        function onStateChanged() {
            tracker.prune();
        }
    }
    property Connections ends: Connections {
        target: tracker.userBloc
        ignoreUnknownSignals: true
        function onActionSucceeded(userId, action) {
            tracker.pending = tracker.without_(tracker.pending, userId);
            tracker.failures = tracker.without_(tracker.failures, userId);
            tracker.succeeded(userId, action);
        }
        function onActionFailed(userId, action) {
            tracker.pending = tracker.without_(tracker.pending, userId);
            tracker.failures = tracker.with_(tracker.failures, userId, action);
            tracker.failed(userId, action);
        }
    }
}
