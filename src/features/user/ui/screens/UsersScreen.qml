import QtQuick
import Hourlune

// The friends tab: signed in or not, by AuthBloc's token. The state containers come from
// Providers unless given (tests give their own).
Item {
    id: screen

    property QtObject theme: AppTheme
    property QtObject authBloc: Providers.authBloc
    property QtObject userBloc: Providers.userBloc
    property QtObject searchUsersBloc: Providers.searchUsersBloc
    property QtObject appBloc: Providers.appBloc
    property QtObject settingsBloc: Providers.settingsBloc
    property var openModal: (component, properties) => AppRouter.showAppModal(component, properties)
    property int signInTimeout: 5 * 60 * 1000
    readonly property bool signedIn: authBloc ? authBloc.signedIn : false
    readonly property Item current: loader.item

    // The shell's Ctrl+F: the friend search, when signed in.
    function openSearch() {
        if (signedIn && loader.item && loader.item.openSearch !== undefined)
            loader.item.openSearch();
    }

    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Friends")

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: screen.signedIn ? authorized : nonAuthorized
    }

    Component {
        id: nonAuthorized
        NonAuthorizedScreen {
            theme: screen.theme
            authBloc: screen.authBloc
            signInTimeout: screen.signInTimeout
        }
    }
    Component {
        id: authorized
        AuthorizedScreen {
            theme: screen.theme
            authBloc: screen.authBloc
            userBloc: screen.userBloc
            searchUsersBloc: screen.searchUsersBloc
            appBloc: screen.appBloc
            settingsBloc: screen.settingsBloc
            openModal: screen.openModal
        }
    }
}
