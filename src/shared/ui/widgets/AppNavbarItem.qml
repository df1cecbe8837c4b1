import QtQuick

// One entry of the tab bar: its icon and the name a screen reader says for it.
QtObject {
    property url icon
    property string name
}
