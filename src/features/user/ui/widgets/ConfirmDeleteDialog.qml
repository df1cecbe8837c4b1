import QtQuick
import QtQuick.Controls
import Hourlune

// "Are you sure?" before a friend is deleted. Only its buttons close it; "No" is the default
// (Return answers no). One dialog serves every row: it asks for a user id, and the answer goes to
// the row that asked while it still shows that friend, else `confirmedFor` carries the id.
Popup {
    id: root

    property QtObject theme: AppTheme
    property Item row
    property string userId
    property bool dismiss: false
    signal answered(bool yes)
    // "Yes" for a friend whose row went away meanwhile (scrolled off).
    signal confirmedFor(string userId)

    function ask(askingRow, id, slidOut) {
        row = askingRow;
        userId = id;
        dismiss = slidOut;
        open();
    }
    function answer(yes) {
        close();
        answered(yes);
        if (row && row.userId === userId && row.answer !== undefined)
            row.answer(yes, dismiss);
        else if (yes && userId !== "")
            confirmedFor(userId);
        row = null;
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(260, parent ? parent.width - 40 : 260)
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 16

    onOpened: noButton.forceActiveFocus()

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
        // A focused button takes Enter and Space itself (Tab moves between them); Return
        // otherwise answers no.
        Keys.onPressed: event => {
            if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                root.answer(false);
                event.accepted = true;
            }
        }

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
                id: noButton
                objectName: "confirmNo"
                activeFocusOnTab: true
                theme: root.theme
                kind: "primary"
                width: (root.availableWidth - 8) / 2
                text: qsTranslate("AppLocalizations", "No")
                textColor: root.theme.background
                onTap: root.answer(false)
                Accessible.role: Accessible.Button
                Accessible.name: text
            }
            AppButton {
                id: yesButton
                objectName: "confirmYes"
                activeFocusOnTab: true
                theme: root.theme
                kind: "secondary"
                width: (root.availableWidth - 8) / 2
                color: Qt.rgba(root.theme.danger.r, root.theme.danger.g, root.theme.danger.b, 0.1)
                text: qsTranslate("AppLocalizations", "Yes")
                textColor: root.theme.danger
                onTap: root.answer(true)
                Accessible.role: Accessible.Button
                Accessible.name: text
            }
        }
    }
}
