import QtQuick
import Hourlune

// The places tab, on the app's state containers.
Item {
    id: screen

    readonly property alias view: view

    // Opens the "Add new place" search sheet (unless one is open already); the shell's Ctrl+F.
    function openSearch() {
        view.requestSearch();
    }

    // The stored places are in the first frame; the rest of the start (the system zone, the
    // device's place) comes after it.
    Component.onCompleted: {
        if (Providers.placesBloc)
            Providers.placesBloc.readStored();
    }

    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Places")

    Component {
        id: searchScreen
        SearchLocationsScreen {}
    }

    PlacesView {
        id: view
        anchors.fill: parent
        placesBloc: Providers.placesBloc
        appBloc: Providers.appBloc
        settingsBloc: Providers.settingsBloc
        openSearch: purpose => AppRouter.showAppModal(searchScreen, { purpose: purpose })
    }
}
