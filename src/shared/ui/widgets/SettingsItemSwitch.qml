import QtQuick
import Hourlune

// A settings row with a switch. Neither the switch nor a tap on the row changes `value`: both ask
// for the opposite through `changed` and the caller sets the new value.
SettingsItemRow {
    id: root

    property bool value: false

    signal changed(bool value)

    onTap: root.changed(!root.value)

    Accessible.role: Accessible.CheckBox
    Accessible.checkable: true
    Accessible.checked: root.value
    Accessible.onToggleAction: root.changed(!root.value)

    AppSwitch {
        theme: root.theme
        focusable: false
        checked: root.value
        onToggled: checked => root.changed(checked)
    }
}
