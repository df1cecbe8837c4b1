import QtQuick
import Hourlune

// The layout shared by the settings rows: an icon tile, the title and the row's own end part.
// `separator` (set by SettingsCard) draws the line above every row but the first.
// Keyboard: the row is one stop of the Tab chain; Space, Enter and Return act as a tap (a press
// for rows that open on the press). The focus ring sits just inside the row: the card clips.
Item {
    id: root

    property QtObject theme: AppTheme
    property color iconColor: theme.primary
    property url icon
    property alias title: titleText.text
    property bool pressed: false
    property bool separator: false
    default property alias endPart: endSlot.data
    readonly property color lineColor: Qt.rgba(theme.foreground.r, theme.foreground.g,
                                               theme.foreground.b, 0.1)

    // Whether the row's action starts on the press (a menu) rather than on the tap.
    property bool opensOnPress: false

    signal tap
    signal tapDown

    // Screen readers see the row as one control named by its title; a hidden row is not there
    // for them either.
    Accessible.ignored: !visible
    Accessible.role: Accessible.Button
    Accessible.name: title
    Accessible.onPressAction: opensOnPress ? root.tapDown() : root.tap()
    Accessible.focusable: true
    activeFocusOnTab: visible && enabled
    Keys.forwardTo: [tappable]

    width: parent ? parent.width : implicitWidth
    implicitWidth: 320
    // 44 high; a title too long for one line (Russian ones) takes two and the row grows.
    implicitHeight: Math.max(44, titleText.implicitHeight + 16)
    height: implicitHeight

    Rectangle {
        anchors.fill: parent
        color: root.pressed ? root.lineColor : "transparent"
        Behavior on color {
            ColorAnimation { duration: root.theme.duration }
        }
    }

    Tappable {
        id: tappable
        anchors.fill: parent
        focusTarget: root
        focusSpread: -2
        focusRadius: 6
        onPressedChange: pressed => root.pressed = pressed
        onTapDown: root.tapDown()
        onTap: root.tap()
    }

    FilledDecoration {
        id: tile
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 32
        height: 32
        theme: root.theme
        color: root.iconColor

        SvgIcon {
            anchors.centerIn: parent
            width: 20
            height: 20
            source: root.icon
            color: root.theme.foreground
        }
    }
    RegularText {
        id: titleText
        theme: root.theme
        anchors.left: tile.right
        anchors.leftMargin: 10
        anchors.right: endSlot.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
        Accessible.ignored: true
    }
    Row {
        id: endSlot
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 4
    }

    Rectangle {
        visible: root.separator
        x: 52
        width: root.width - 52
        height: 1
        color: root.lineColor
    }
}
