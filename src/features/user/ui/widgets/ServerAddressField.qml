import QtQuick
import QtQuick.Controls
import Hourlune

// "Server address": the friends server the app talks to, typed by the user. It is checked
// against the server before it is kept (BackendBloc); why it was not kept is said below it.
// An empty field brings the defaults back.
Column {
    id: root

    property QtObject theme: AppTheme
    property QtObject backendBloc
    readonly property bool checking: backendBloc ? backendBloc.checking : false
    readonly property string error: backendBloc ? backendBloc.error : ""
    readonly property bool connected: backendBloc && backendBloc.connected !== undefined
                                      ? backendBloc.connected : false
    readonly property alias input: addressInput

    function showAddressInEffect() {
        addressInput.text = backendBloc ? backendBloc.address : "";
        addressInput.field.cursorPosition = 0; // the start of a long address shows
    }
    onBackendBlocChanged: showAddressInEffect()

    function submit() {
        if (backendBloc && !checking)
            backendBloc.setAddress(addressInput.text);
    }

    readonly property real innerWidth: width - leftPadding - rightPadding

    spacing: 6

    Text {
        objectName: "serverAddressLabel"
        width: root.innerWidth
        textFormat: Text.PlainText
        Accessible.ignored: true // the field carries it as its name
        font: Typography.font(13, Font.DemiBold)
        color: root.theme.secondary
        text: qsTranslate("AppLocalizations", "Server address")
    }
    Row {
        width: root.innerWidth
        spacing: 8

        AppInput {
            id: addressInput
            objectName: "serverAddressField"
            theme: root.theme
            width: parent.width - connectButton.width - parent.spacing
            height: connectButton.height
            accessibleName: qsTranslate("AppLocalizations", "Server address")
            field.inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
            field.enabled: !root.checking
            field.onAccepted: root.submit()
            // What is in effect, until the user types something else.
            Component.onCompleted: root.showAddressInEffect()
        }
        AppButton {
            id: connectButton
            objectName: "serverAddressConnect"
            theme: root.theme
            kind: "secondary"
            size: "medium"
            disabled: root.checking
            textColor: root.theme.foreground
            text: root.checking ? qsTranslate("AppLocalizations", "Checking…")
                                : qsTranslate("AppLocalizations", "Connect")
            onTap: root.submit()
        }
    }
    Text {
        objectName: "serverAddressError"
        visible: root.error !== ""
        width: root.innerWidth
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
        Accessible.ignored: !visible
        font: Typography.font(13, Font.DemiBold)
        color: root.theme.danger
        text: root.error === "" ? "" : qsTranslate("AppLocalizations", root.error)
    }
    // The address typed was checked and is in use now.
    Text {
        objectName: "serverAddressConnected"
        visible: root.connected && root.error === "" && !root.checking
        width: root.innerWidth
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        Accessible.role: Accessible.StaticText
        Accessible.name: text
        Accessible.ignored: !visible
        font: Typography.font(13, Font.DemiBold)
        color: root.theme.secondary
        text: qsTranslate("AppLocalizations", "Connected to this server.")
    }
}
