import QtQuick

QtObject {
    property bool enabledHapticFeedback: true
    property bool relativeTimezoneOffset: false
}
