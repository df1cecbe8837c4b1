import QtQuick

// The places state as the screens see it, with the list rules of the real one.
QtObject {
    property var places: []
    property var currentUserPlace: ({})
    property string permission: "granted"
    property bool isUserLocationLoading: false
    // The permission dialogue of macOS: the header shows the lookup's states.
    property bool hasPermissionFlow: true
    property bool isUserPlaceChosen: false
    property var moves: []
    property var deletes: []
    property int locationRequests: 0

    // A create of a place already listed (the real state sends it).
    signal alreadyListed(string id)

    function movePlace(id, newIndex) {
        moves.push([id, newIndex]);
        const list = places.slice();
        const from = list.findIndex(p => p.id === id);
        const to = from < newIndex ? newIndex - 1 : newIndex;
        const moved = list.splice(from, 1)[0];
        list.splice(to, 0, moved);
        places = list;
    }
    function deletePlace(id) {
        deletes.push(id);
        places = places.filter(p => p.id !== id);
    }
    function getUserLocation() {
        ++locationRequests;
    }
}
