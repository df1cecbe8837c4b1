import QtQuick
import Hourlune

// A person I asked to be friends, with "Cancel" (dim after the first tap). With `addMode` it is
// a search result with "Add" instead, never dimmed.
Item {
    id: root

    property QtObject theme: AppTheme
    property var user: ({})
    property bool addMode: false
    property bool busy: false

    signal cancel
    signal add

    implicitHeight: 70
    Accessible.role: Accessible.ListItem
    Accessible.name: user.name || ""

    FilledDecoration {
        anchors.fill: parent
        theme: root.theme
        radius: 18
        color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                       root.theme.foreground.b, 0.1)
    }
    Avatar {
        id: avatar
        x: 10
        anchors.verticalCenter: parent.verticalCenter
        theme: root.theme
        size: 50
        source: root.user.avatar || ""
    }
    Column {
        anchors.left: avatar.right
        anchors.leftMargin: 10
        anchors.right: button.left
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        RegularText {
            objectName: "userName"
            width: parent.width
            elide: Text.ElideRight
            theme: root.theme
            font: Typography.font(14.4, Font.DemiBold)
            text: root.user.name || ""
        }
        SmallText {
            objectName: "userEmail"
            width: parent.width
            elide: Text.ElideRight
            theme: root.theme
            font: Typography.font(12.6, Font.Normal)
            color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                           root.theme.foreground.b, 0.7)
            text: root.user.email || ""
        }
    }
    AppButton {
        id: button
        objectName: root.addMode ? "addButton" : "cancelButton"
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.verticalCenter: parent.verticalCenter
        theme: root.theme
        size: "small"
        kind: root.addMode ? "primary" : "secondary"
        color: root.addMode ? undefined
                            : Qt.rgba(root.theme.danger.r, root.theme.danger.g,
                                      root.theme.danger.b, 0.1)
        disabled: !root.addMode && root.busy
        text: root.addMode ? qsTranslate("AppLocalizations", "Add")
                           : qsTranslate("AppLocalizations", "Cancel")
        textColor: root.addMode ? root.theme.background : root.theme.danger
        onTap: {
            if (root.addMode) {
                root.add();
            } else {
                root.busy = true;
                root.cancel();
            }
        }
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.description: root.user.email || ""
        Accessible.onPressAction: if (!disabled) tap()
    }
}
