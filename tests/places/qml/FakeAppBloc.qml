import QtQuick

// The app clock as the screens see it; answers setOffset at once or after `delay` ms.
QtObject {
    id: bloc
    property real offsetSeconds: 0
    property date currentTime: new Date(Date.UTC(2026, 0, 15, 12, 0))
    property int delay: 0
    property var requests: []
    property real pendingOffset: 0

    signal stateChanged

    function setOffset(seconds) {
        requests.push(seconds);
        if (delay <= 0) {
            apply(seconds);
        } else {
            pendingOffset = seconds;
            answer.restart();
        }
    }
    function apply(seconds) {
        const base = currentTime.getTime() - offsetSeconds * 1000;
        offsetSeconds = seconds;
        currentTime = new Date(base + seconds * 1000);
        stateChanged();
    }
    function tick(ms) {
        currentTime = new Date(currentTime.getTime() + ms);
        stateChanged();
    }

    property Timer answer: Timer {
        interval: bloc.delay
        onTriggered: bloc.apply(bloc.pendingOffset)
    }
}
