import QtQuick
import QtQuick.Controls
import Hourlune

// The single-line text field on a filled squircle. Right click opens the text menu.
FilledDecoration {
    id: root

    property string hint
    property alias text: field.text
    property alias field: field
    readonly property color baseColor: theme.dark ? "#ffffff" : "#000000"

    implicitWidth: 200
    implicitHeight: 32
    radius: 8
    color: Qt.rgba(baseColor.r, baseColor.g, baseColor.b, 0.1)

    TextField {
        id: field
        anchors.fill: parent
        padding: 8
        background: null
        horizontalAlignment: TextInput.AlignLeft
        verticalAlignment: TextInput.AlignVCenter
        font: Typography.regularText
        color: root.theme.foreground
        selectByMouse: true
        selectionColor: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                root.theme.primary.b, 0.4)
        placeholderText: root.hint
        placeholderTextColor: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                                      root.theme.foreground.b, 0.5)

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => {
                field.forceActiveFocus();
                contextMenu.popup();
            }
        }

        Menu {
            id: contextMenu
            MenuItem {
                text: qsTr("Cut")
                enabled: field.selectedText.length > 0 && !field.readOnly
                onTriggered: field.cut()
            }
            MenuItem {
                text: qsTr("Copy")
                enabled: field.selectedText.length > 0
                onTriggered: field.copy()
            }
            MenuItem {
                text: qsTr("Paste")
                enabled: field.canPaste
                onTriggered: field.paste()
            }
            MenuSeparator {}
            MenuItem {
                text: qsTr("Select All")
                enabled: field.length > 0
                onTriggered: field.selectAll()
            }
        }
    }
}
