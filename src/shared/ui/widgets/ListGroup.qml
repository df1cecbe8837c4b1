import QtQuick
import Hourlune

// A titled group of entries; with no entries it shows nothing and takes no space.
Column {
    id: root

    property QtObject theme: AppTheme
    property string title
    default property alias content: items.data
    readonly property bool empty: items.children.length === 0

    visible: !empty
    height: empty ? 0 : implicitHeight

    SmallText {
        theme: root.theme
        text: root.title
    }
    Column {
        id: items
        width: root.width
    }
}
