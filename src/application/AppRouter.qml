pragma Singleton
import QtQuick
import Hourlune

// The one router: the three tab locations with the memory of the previous one, full-screen pages
// pushed over the main screen, and modal sheets. The application root lends it its navigator.
QtObject {
    id: router

    readonly property var tabs: ["/main/users", "/main/places", "/main/settings"]
    // Friends first when there is a server to sign in to; without one, the places.
    readonly property string initialLocation: Providers.backendConfigured ? "/main/users"
                                                                          : "/main/places"
    property string currentLocation: initialLocation
    property string previousLocation: ""
    // Set by the root: the item that shows pages and sheets (Navigator.qml).
    property Item navigator: null

    // The tab index of a location, -1 when it is no tab.
    function tabIndex(path) {
        return tabs.indexOf(path);
    }

    // Shows a location. Every change of location remembers the one before it.
    function go(path) {
        previousLocation = currentLocation;
        currentLocation = path;
    }

    // Opens `component` (a Component or a QML file URL) as a sheet that slides up over the
    // current screen. Returns the sheet; its `completed(value)` fires once, after it closed with
    // `modal.close(value)`, Escape or a tap outside (both `undefined`).
    function showAppModal(component, properties, name) {
        if (!navigator) {
            console.warn("AppRouter.showAppModal: no navigator");
            return null;
        }
        return navigator.showModal(component, properties || {}, name || "");
    }

    // A full-screen page over the main screen; `name` (optional) is written to the log.
    function push(component, properties, name) {
        if (!navigator) {
            console.warn("AppRouter.push: no navigator");
            return null;
        }
        return navigator.push(component, properties || {}, name || "");
    }

    // Closes the top page or sheet; false when there was none.
    function pop(value) {
        return navigator ? navigator.pop(value) : false;
    }

    readonly property int depth: navigator ? navigator.depth : 0
}
