import QtQuick
import QtQuick.Controls
import Hourlune

// Signed out: Google sign-in through the browser. While the browser page is open the button
// waits and offers "Cancel"; after `signInTimeout` the wait ends by itself. A build without a
// backend says so instead of offering a sign-in that cannot work.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject authBloc
    property int signInTimeout: 5 * 60 * 1000
    readonly property bool backendConfigured: authBloc ? authBloc.backendConfigured : false
    readonly property string notice: authBloc && authBloc.notice !== undefined ? authBloc.notice : ""
    property bool waiting: false

    function signIn() {
        waiting = true;
        authBloc.loginByGoogle();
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
    }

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
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font: Typography.font(root.backendConfigured ? 24 : 20, Font.Bold)
            color: root.theme.foreground
            text: root.backendConfigured
                  ? qsTranslate("AppLocalizations", "Welcome to HourLune!")
                  : qsTranslate("AppLocalizations", "Friends need a Hourlune server.")
        }
        Item { width: 1; height: 20 }
        Text {
            objectName: "welcomeSubtitle"
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Typography.font(root.backendConfigured ? 18 : 13, root.backendConfigured ? Font.Bold : Font.Normal)
            color: root.theme.secondary
            text: root.backendConfigured
                  ? qsTranslate("AppLocalizations", "Sign in to add friends")
                  : qsTranslate("AppLocalizations",
                                "This build has none: set HOURLUNE_BACKEND_BASE_URL when building (backend/ has the server).")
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
                    Accessible.onPressAction: if (!root.waiting) root.signIn()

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
                Accessible.onPressAction: root.cancelSignIn()
            }
        }
    }
}
