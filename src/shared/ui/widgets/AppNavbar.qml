import QtQuick
import Hourlune

// The bottom tab bar: equal shares of the width on the theme's primary colour; the selected tab
// is shown by full opacity alone. Keyboard: every tab is a stop of the Tab chain; Space, Enter
// and Return choose it; Left and Right move between the tabs.
Rectangle {
    id: root

    property QtObject theme: AppTheme
    property int selectedIndex: 0
    property list<AppNavbarItem> items

    // Whether one of the tabs has the keyboard focus.
    readonly property bool entryHasFocus: {
        for (let i = 0; i < entries.count; ++i) {
            const entry = entries.itemAt(i);
            if (entry && entry.activeFocus)
                return true;
        }
        return false;
    }

    signal change(int index)

    function entryAt(index) {
        return entries.itemAt(index);
    }
    function focusEntry(index) {
        const entry = entries.itemAt(index);
        if (entry)
            entry.forceActiveFocus(Qt.TabFocusReason);
    }

    component Entry: Item {
        id: entry

        property AppNavbarItem item
        property int position: -1
        property bool selected: false
        property bool pressed: false
        property bool hovered: false

        implicitHeight: 28 + 2 * 12
        activeFocusOnTab: visible
        Keys.forwardTo: [tappable]
        Keys.onLeftPressed: root.focusEntry(entry.position - 1)
        Keys.onRightPressed: root.focusEntry(entry.position + 1)
        Accessible.focusable: true
        Accessible.role: Accessible.PageTab
        Accessible.name: item ? item.name : ""
        Accessible.selectable: true
        Accessible.selected: selected
        Accessible.onPressAction: {
            root.change(entry.position);
            Haptics.softPulse();
        }
        // Unselected at the variant's opacity: 3:1 against the bar in every theme.
        opacity: hovered ? 0.8 : (selected ? 1 : root.theme.inactiveOpacity)
        scale: pressed ? 0.95 : 1

        Behavior on opacity {
            NumberAnimation { duration: root.theme.duration }
        }
        Behavior on scale {
            NumberAnimation { duration: root.theme.duration }
        }

        SvgIcon {
            anchors.centerIn: parent
            width: 28
            height: 28
            source: entry.item ? entry.item.icon : ""
            color: root.theme.background
        }
        Tappable {
            id: tappable
            anchors.fill: parent
            focusTarget: entry
            focusSpread: -4
            focusRadius: 8
            theme: root.theme
            focusColor: root.theme.background
            focusInnerColor: root.theme.primary
            onHover: hovered => entry.hovered = hovered
            onPressedChange: pressed => entry.pressed = pressed
            onTap: {
                root.change(entry.position);
                Haptics.softPulse();
            }
        }
    }

    color: theme.primary
    implicitWidth: 360
    Accessible.role: Accessible.PageTabList
    implicitHeight: 28 + 2 * 12

    Row {
        anchors.fill: parent

        Repeater {
            id: entries
            model: root.items.length

            Entry {
                required property int index
                item: root.items[index]
                position: index
                width: root.width / Math.max(1, root.items.length)
                height: root.height
                selected: index === root.selectedIndex
            }
        }
    }
}
