import QtQuick
import Hourlune

// Where a friend is: a map pin and the place's name, or a globe and the zone's name when the
// place has no name; nothing without a place.
Row {
    id: root

    property QtObject theme: AppTheme
    property var user: ({})
    readonly property bool hasPlace: user.timezone !== undefined
    readonly property bool named: (user.placeName || "") !== ""
    readonly property string shownText: hasPlace ? label.text : ""

    spacing: 2
    visible: hasPlace

    SvgIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        source: root.named ? "qrc:/Hourlune/icons/map_pin.svg" : "qrc:/Hourlune/icons/globe.svg"
        color: label.color
        Accessible.ignored: true
    }
    SmallText {
        id: label
        // One line: text from others may hold line breaks.
        maximumLineCount: 1
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, root.width - 20)
        elide: Text.ElideRight
        theme: root.theme
        font: Typography.font(12.6, Font.Normal)
        color: root.theme.secondary
        text: root.named ? root.user.placeName : (root.user.timezone || "")
    }
}
