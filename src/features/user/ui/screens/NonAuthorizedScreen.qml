import QtQuick
import QtQuick.Controls
import Hourlune

// Signed out: Google sign-in through the browser, and below it a button for each further
// provider the server offers. While the browser page is open the buttons wait and "Cancel" is
// offered; after `signInTimeout` the wait ends by itself. Without a usable server it says what is
// needed and offers the field for its address, instead of a sign-in that cannot work.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject authBloc
    property int signInTimeout: 5 * 60 * 1000
    readonly property bool backendConfigured: authBloc ? authBloc.backendConfigured : false
    // The server address that was set but refused; "" when none was set.
    readonly property string refusedAddress: authBloc && authBloc.refusedBackendAddress !== undefined
                                             ? authBloc.refusedBackendAddress : ""
    // Sets the server address (the field shown without a usable server).
    property QtObject backendBloc
    // The server's further sign-in providers: [{name, displayName}].
    readonly property var otherProviders: authBloc && authBloc.otherProviders !== undefined
                                          ? authBloc.otherProviders : []
    readonly property string notice: authBloc && authBloc.notice !== undefined ? authBloc.notice : ""
    property bool waiting: false

    function signIn() {
        waiting = true;
        authBloc.loginByGoogle();
    }
    function signInWith(provider) {
        waiting = true;
        authBloc.loginWith(provider);
    }
    function cancelSignIn() {
        waiting = false;
        authBloc.cancelLogin();
    }

    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Friends")
    // A sign-in that ended without a token (its connection to the server broke) ends the wait.
    Connections {
        target: root.authBloc
        ignoreUnknownSignals: true
        function onLoginFailed() { root.waiting = false; }
        // Another server: its own providers; a sign-in waiting for the old one is over.
        function onBackendChanged() {
            root.waiting = false;
            root.refreshProviders();
        }
    }
    function refreshProviders() {
        if (backendConfigured && authBloc && authBloc.refreshProviders !== undefined)
            authBloc.refreshProviders();
    }
    Component.onCompleted: refreshProviders()

    Timer {
        id: giveUp
        interval: root.signInTimeout
        running: root.waiting
        onTriggered: root.cancelSignIn()
    }

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 0

        Text {
            objectName: "welcomeTitle"
            visible: root.backendConfigured
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
            Accessible.ignored: !visible
            font: Typography.font(24, Font.Bold)
            color: root.theme.foreground
            text: qsTranslate("AppLocalizations", "Welcome to HourLune!")
        }
        Item { visible: root.backendConfigured; width: 1; height: 20 }
        Text {
            objectName: "welcomeSubtitle"
            visible: root.backendConfigured
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
            font: Typography.font(18, Font.Bold)
            color: root.theme.secondary
            text: qsTranslate("AppLocalizations", "Sign in to add friends")
        }
        // No server to sign in to: what the user needs, and the field to set its address in.
        Loader {
            active: !root.backendConfigured
            width: parent.width
            sourceComponent: Column {
                width: parent ? parent.width : 0
                spacing: 0

                Text {
                    objectName: "noBackendMessage"
                    width: parent.width
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    font: Typography.font(17, Font.DemiBold)
                    lineHeight: 1.15
                    color: root.theme.foreground
                    text: root.refusedAddress === ""
                          ? qsTranslate("AppLocalizations", "Friends need a Hourlune server.")
                          : qsTranslate("AppLocalizations",
                                        "The server address set for Hourlune is refused: it must start with https:// (plain http only for a server on this computer).")
                }
                Text {
                    objectName: "noBackendHint"
                    visible: root.refusedAddress === ""
                    width: parent.width
                    topPadding: 8
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: !visible
                    font: Typography.font(14, Font.Normal)
                    color: root.theme.secondary
                    text: qsTranslate("AppLocalizations",
                                      "Ask the person who runs yours for its address and enter it here.")
                }
                // The refused address itself: written by hand, so shown as it is.
                Text {
                    objectName: "refusedAddress"
                    visible: root.refusedAddress !== ""
                    width: parent.width
                    topPadding: 10
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WrapAnywhere
                    maximumLineCount: 3
                    elide: Text.ElideRight
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: !visible
                    font: Typography.font(14, Font.DemiBold)
                    color: root.theme.foreground
                    text: root.refusedAddress
                }
                Item { width: 1; height: 20 }
                ServerAddressField {
                    width: parent.width
                    theme: root.theme
                    backendBloc: root.backendBloc
                }
            }
        }
        // Why I was signed out without asking (an expired sign-in).
        Text {
            objectName: "signedOutNotice"
            visible: root.backendConfigured && root.notice !== ""
            width: parent.width
            textFormat: Text.PlainText
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Accessible.ignored: !visible
            topPadding: 12
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            font: Typography.font(13, Font.DemiBold)
            color: root.theme.danger
            text: qsTranslate("AppLocalizations", root.notice)
        }
        // Made only when there is a backend: a hidden button would still be offered to readers.
        Loader {
            active: root.backendConfigured
            width: parent.width
            sourceComponent: Item {
                width: parent ? parent.width : 0
                height: signInButton.height + 40

                AppButton {
                    id: signInButton
                    activeFocusOnTab: true
                    focus: true
                    objectName: "signInButton"
                    anchors.centerIn: parent
                    theme: root.theme
                    kind: "secondary"
                    size: "medium"
                    disabled: root.waiting
                    onTap: root.signIn()
                    Accessible.role: Accessible.Button
                    Accessible.name: root.waiting ? qsTranslate("AppLocalizations", "Waiting for the browser…")
                                                  : qsTranslate("AppLocalizations", "Login by google")

                    BusyIndicator {
                        palette.dark: root.theme.foreground
                        visible: root.waiting
                        running: root.waiting
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    SvgIcon {
                        visible: !root.waiting
                        width: 24
                        height: 24
                        anchors.verticalCenter: parent.verticalCenter
                        source: "qrc:/Hourlune/icons/google.svg"
                        color: root.theme.foreground
                    }
                    Item { width: 4; height: 1 }
                    RegularText {
                        anchors.verticalCenter: parent.verticalCenter
                        theme: root.theme
                        text: root.waiting ? qsTranslate("AppLocalizations", "Waiting for the browser…")
                                           : qsTranslate("AppLocalizations", "Login by google")
                        Accessible.ignored: true // the button carries the name
                    }
                }
            }
        }
        // The server's further providers, each its own button, in the server's order.
        Column {
            visible: root.backendConfigured && root.otherProviders.length > 0
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12
            bottomPadding: visible ? 20 : 0

            Repeater {
                model: root.backendConfigured ? root.otherProviders : []
                delegate: AppButton {
                    required property var modelData
                    objectName: "signInWith_" + modelData.name
                    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
                    theme: root.theme
                    kind: "secondary"
                    size: "medium"
                    disabled: root.waiting
                    textColor: root.theme.foreground
                    // The server's own word for the provider: plain text.
                    text: qsTranslate("AppLocalizations", "Login by %1").arg(modelData.displayName)
                    onTap: root.signInWith(modelData.name)
                }
            }
        }
        Loader {
            active: root.waiting
            anchors.horizontalCenter: parent.horizontalCenter
            sourceComponent: AppButton {
                objectName: "cancelSignIn"
                activeFocusOnTab: true
                theme: root.theme
                kind: "secondary"
                size: "small"
                text: qsTranslate("AppLocalizations", "Cancel")
                onTap: root.cancelSignIn()
                Accessible.role: Accessible.Button
                Accessible.name: text
            }
        }
    }
}
