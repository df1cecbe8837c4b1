import QtQuick
import Hourlune

// The places tab, on the app's state containers.
Item {
    id: screen

    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Places")

    Component {
        id: searchScreen
        SearchLocationsScreen {}
    }

    PlacesView {
        anchors.fill: parent
        placesBloc: Providers.placesBloc
        appBloc: Providers.appBloc
        settingsBloc: Providers.settingsBloc
        openSearch: () => AppRouter.showAppModal(searchScreen, {})
    }
}
