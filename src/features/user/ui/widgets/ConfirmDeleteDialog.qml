import QtQuick
import QtQuick.Controls
import Hourlune

// "Are you sure?" before a friend is deleted. Only its buttons close it; "No" is the default
// (Return answers no).
Popup {
    id: root

    property QtObject theme: AppTheme
    signal answered(bool yes)

    function answer(yes) {
        close();
        answered(yes);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(260, parent ? parent.width - 40 : 260)
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 16

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.35)
    }
    background: FilledDecoration {
        theme: root.theme
        radius: 14
        color: Qt.tint(root.theme.background, Qt.rgba(root.theme.foreground.r,
                       root.theme.foreground.g, root.theme.foreground.b, 0.06))
    }

    contentItem: Column {
        spacing: 6
        Accessible.role: Accessible.AlertMessage
        Accessible.name: qsTranslate("AppLocalizations", "Are you sure?")
        Keys.onReturnPressed: root.answer(false)
        Keys.onEnterPressed: root.answer(false)

        RegularText {
            width: parent.width
            theme: root.theme
            horizontalAlignment: Text.AlignHCenter
            font: Typography.font(15, Font.Bold)
            wrapMode: Text.Wrap
            text: qsTranslate("AppLocalizations", "Are you sure?")
        }
        SmallText {
            width: parent.width
            theme: root.theme
            horizontalAlignment: Text.AlignHCenter
            font: Typography.font(12.6, Font.Normal)
            wrapMode: Text.Wrap
            text: qsTranslate("AppLocalizations", "You're going to delete this user")
        }
        Item { width: 1; height: 8 }
        Row {
            spacing: 8
            anchors.horizontalCenter: parent.horizontalCenter
            AppButton {
                objectName: "confirmNo"
                theme: root.theme
                kind: "primary"
                width: (root.availableWidth - 8) / 2
                text: qsTranslate("AppLocalizations", "No")
                textColor: root.theme.background
                onTap: root.answer(false)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.answer(false)
            }
            AppButton {
                objectName: "confirmYes"
                theme: root.theme
                kind: "secondary"
                width: (root.availableWidth - 8) / 2
                color: Qt.rgba(root.theme.danger.r, root.theme.danger.g, root.theme.danger.b, 0.1)
                text: qsTranslate("AppLocalizations", "Yes")
                textColor: root.theme.danger
                onTap: root.answer(true)
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: root.answer(true)
            }
        }
    }
}
