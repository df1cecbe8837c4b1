import QtQuick
import Hourlune

// The friends tab: signed in or not, by AuthBloc's token. The state containers come from
// Providers unless given (tests give their own).
Item {
    id: screen

    property QtObject theme: AppTheme
    property QtObject authBloc: Providers.authBloc
    property QtObject backendBloc: Providers.backendBloc
    property QtObject userBloc: Providers.userBloc
    property QtObject searchUsersBloc: Providers.searchUsersBloc
    property QtObject appBloc: Providers.appBloc
    property QtObject settingsBloc: Providers.settingsBloc
    property var openModal: (component, properties) => AppRouter.showAppModal(component, properties)
    property int signInTimeout: 5 * 60 * 1000
    readonly property bool signedIn: authBloc ? authBloc.signedIn : false
    // A first sign-in to an account, waiting for the person to say it is theirs.
    readonly property bool confirming: authBloc && authBloc.confirming !== undefined
                                       ? authBloc.confirming : false
    // The screen on show: the signed-in one once it is made, else the sign-in screen.
    readonly property Item current: confirming ? confirmLoader.item
                                    : signedInLoader.status === Loader.Ready ? signedInLoader.item
                                                                             : signedOutLoader.item
    // Signing in while the tab is open: the signed-in screen is made a piece per frame behind
    // the sign-in screen, which stays until it is complete (made at once it would freeze the
    // popover for a few frames). A stored sign-in at start makes it at once.
    property bool made: false
    Component.onCompleted: made = true

    // The shell's Ctrl+F: the friend search, when signed in.
    function openSearch() {
        if (signedIn && signedInLoader.item && signedInLoader.item.openSearch !== undefined)
            signedInLoader.item.openSearch();
    }

    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Friends")

    Loader {
        id: signedOutLoader
        anchors.fill: parent
        active: !screen.confirming && (!screen.signedIn || signedInLoader.status !== Loader.Ready)
        visible: active
        // Not offered while it only covers a screen being made.
        enabled: !screen.signedIn
        sourceComponent: nonAuthorized
    }
    Loader {
        id: signedInLoader
        anchors.fill: parent
        active: screen.signedIn
        asynchronous: screen.made
        visible: status === Loader.Ready
        sourceComponent: authorized
    }

    Loader {
        id: confirmLoader
        anchors.fill: parent
        active: screen.confirming
        visible: active
        sourceComponent: ConfirmAccountScreen {
            theme: screen.theme
            authBloc: screen.authBloc
        }
    }

    Component {
        id: nonAuthorized
        NonAuthorizedScreen {
            theme: screen.theme
            authBloc: screen.authBloc
            backendBloc: screen.backendBloc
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
