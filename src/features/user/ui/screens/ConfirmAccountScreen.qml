import QtQuick
import Hourlune

// After a sign-in to an account this device has not used before: whom the app signed in as,
// and nothing shared with it until the person says it is theirs. "Not me" signs out (someone
// else may have finished the sign-in page with their own account).
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject authBloc
    readonly property var account: authBloc && authBloc.pendingAccount ? authBloc.pendingAccount : ({})
    readonly property string accountName: account.name !== undefined ? account.name : ""
    readonly property string accountEmail: account.email !== undefined ? account.email : ""

    Accessible.role: Accessible.Pane
    Accessible.name: qsTranslate("AppLocalizations", "Is this you?")
    // Ready for Enter or Space: the answer the person came for.
    Component.onCompleted: continueButton.forceActiveFocus()

    Column {
        anchors.centerIn: parent
        width: parent.width - 40
        spacing: 0

        Text {
            objectName: "confirmTitle"
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.Heading
            Accessible.name: text
            font: Typography.font(24, Font.Bold)
            color: root.theme.foreground
            text: qsTranslate("AppLocalizations", "Is this you?")
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Typography.font(14, Font.Normal)
            color: root.theme.secondary
            text: qsTranslate("AppLocalizations", "Signed in as")
        }
        Item { width: 1; height: 6 }
        // The account's own words: plain text, at most two lines each.
        Text {
            objectName: "confirmName"
            visible: root.accountName !== ""
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
            font: Typography.font(18, Font.Bold)
            color: root.theme.foreground
            text: root.accountName
        }
        Text {
            objectName: "confirmEmail"
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WrapAnywhere
            maximumLineCount: 2
            elide: Text.ElideRight
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Typography.font(15, Font.DemiBold)
            color: root.theme.foreground
            text: root.accountEmail
        }
        Item { width: 1; height: 16 }
        Text {
            width: parent.width
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            font: Typography.font(13, Font.Normal)
            lineHeight: 1.15
            color: root.theme.secondary
            text: qsTranslate("AppLocalizations",
                              "Your place and status are shared only after you continue.")
        }
        Item { width: 1; height: 24 }
        Row {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 12

            AppButton {
                objectName: "notMeButton"
                theme: root.theme
                kind: "secondary"
                size: "medium"
                text: qsTranslate("AppLocalizations", "Not me")
                onTap: root.authBloc.rejectAccount()
            }
            AppButton {
                id: continueButton
                objectName: "continueButton"
                theme: root.theme
                kind: "primary"
                size: "medium"
                textColor: root.theme.background
                text: qsTranslate("AppLocalizations", "Continue")
                onTap: root.authBloc.confirmAccount()
            }
        }
    }
}
