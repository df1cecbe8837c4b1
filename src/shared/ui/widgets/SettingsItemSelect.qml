import QtQuick
import Hourlune

// A settings row with a choice: shows the title of the option whose value is `value` ("No" when
// none matches) and opens a pull-down menu of the option titles as the press begins.
// options: [{ title, value, icon (optional) }]. From the keyboard (Space, Enter, Return) the menu
// opens with the chosen option current.
SettingsItemRow {
    id: root

    property var value
    property var options: []
    readonly property string selectedTitle: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return options[i].title;
        }
        return qsTr("No");
    }
    readonly property int selectedIndex: {
        for (let i = 0; i < options.length; ++i) {
            if (options[i].value === value)
                return i;
        }
        return -1;
    }
    readonly property alias menu: menu

    signal changed(var value)

    onTapDown: {
        if (menu.visible)
            return;
        menu.popup(root, root.width - menu.width - 12, 0);
    }

    opensOnPress: true
    Accessible.role: Accessible.ComboBox
    Accessible.description: selectedTitle

    RegularText {
        theme: root.theme
        text: root.selectedTitle
        color: root.theme.primary
        anchors.verticalCenter: parent.verticalCenter
    }
    SvgIcon {
        width: 18
        height: 18
        anchors.verticalCenter: parent.verticalCenter
        source: "qrc:/Hourlune/icons/chevron_up_down.svg"
        color: root.theme.primary
    }

    AppMenu {
        id: menu
        objectName: "selectMenu"
        theme: root.theme
        onOpened: {
            if (InputModality.keyboard)
                focusItem(root.selectedIndex);
        }
        // The row keeps the keyboard focus after a choice.
        onClosed: {
            if (InputModality.keyboard)
                root.forceActiveFocus();
        }

        Repeater {
            model: root.options

            AppMenuItem {
                required property var modelData
                theme: root.theme
                text: modelData.title
                onTriggered: root.changed(modelData.value)
            }
        }
    }
}
