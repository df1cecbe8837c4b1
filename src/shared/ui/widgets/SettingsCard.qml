import QtQuick
import Hourlune

// The settings screen's card: an upper-case title, then the rows on a filled squircle with a
// line between two rows.
Column {
    id: root

    property QtObject theme: AppTheme
    property string title
    default property alias rows: rowsColumn.data

    function markSeparators() {
        let first = true;
        for (let i = 0; i < rowsColumn.children.length; ++i) {
            const row = rowsColumn.children[i];
            if (row.separator === undefined)
                continue;
            row.separator = !first;
            first = false;
        }
    }

    spacing: 10
    width: parent ? parent.width : implicitWidth

    RegularText {
        theme: root.theme
        text: root.title.toUpperCase()
        color: root.theme.secondary
        // A hidden card's title is gone for screen readers as well.
        Accessible.ignored: !visible
    }

    CupertinoRRectClipper {
        width: root.width
        height: rowsColumn.implicitHeight
        radius: 16

        Rectangle {
            anchors.fill: parent
            color: Qt.rgba(root.theme.foreground.r, root.theme.foreground.g,
                           root.theme.foreground.b, 0.1)
        }
        Column {
            id: rowsColumn
            width: parent.width
            onChildrenChanged: root.markSeparators()
        }
    }

    Component.onCompleted: markSeparators()
}
