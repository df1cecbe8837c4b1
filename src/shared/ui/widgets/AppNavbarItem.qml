import QtQuick

// One entry of the tab bar: its icon.
QtObject {
    property url icon
}
