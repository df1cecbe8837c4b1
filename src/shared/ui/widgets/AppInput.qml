import QtQuick
import QtQuick.Templates as T
import Hourlune

// The single-line text field on a filled squircle. The field is built on the bare template so
// that no style's paddings or underline apply: the line of text (and its cursor and selection)
// is centred in the box and always fits inside it, long text scrolls within the field.
// Right click, the Menu key or Shift+F10 open the text menu (Cut, Copy, Paste, Select All).
FilledDecoration {
    id: root

    property string hint
    // What screen readers call the field; the hint unless told.
    property string accessibleName: hint
    property alias text: field.text
    property alias field: field
    // The text menu, made the first time it opens.
    readonly property AppMenu contextMenu: textMenu.menu
    readonly property color baseColor: theme.dark ? "#ffffff" : "#000000"
    // One line of the field's font, whole pixels.
    readonly property real lineHeight: Math.ceil(metrics.height)

    implicitWidth: 200
    implicitHeight: Math.max(32, lineHeight + 8)
    radius: 8
    color: Qt.rgba(baseColor.r, baseColor.g, baseColor.b, 0.1)

    FontMetrics {
        id: metrics
        font: field.font
    }

    T.TextField {
        id: field

        anchors.fill: parent
        leftPadding: 8
        rightPadding: 8
        // 8 above and below when the line fits, less when it would not.
        topPadding: Math.max(0, Math.min(8, Math.floor((height - root.lineHeight) / 2)))
        bottomPadding: topPadding
        clip: true
        background: null
        horizontalAlignment: TextInput.AlignLeft
        verticalAlignment: TextInput.AlignVCenter
        font: Typography.regularText
        color: root.theme.foreground
        selectByMouse: true
        selectionColor: Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                root.theme.primary.b, 0.4)
        selectedTextColor: root.theme.foreground
        placeholderText: root.hint
        placeholderTextColor: root.theme.secondary
        activeFocusOnTab: true
        Accessible.name: root.accessibleName

        Keys.onPressed: event => textMenu.openFromKey(event)

        // The hint, on one line.
        Text {
            objectName: "hint"
            x: field.leftPadding
            y: field.topPadding
            width: field.width - field.leftPadding - field.rightPadding
            height: field.height - field.topPadding - field.bottomPadding
            text: field.placeholderText
            textFormat: Text.PlainText
            font: field.font
            color: field.placeholderTextColor
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            maximumLineCount: 1
            visible: field.length === 0 && field.preeditText === ""
            Accessible.ignored: true
        }

        TapHandler {
            acceptedButtons: Qt.RightButton
            onTapped: eventPoint => {
                const p = eventPoint.position;
                textMenu.openAt(p.x, p.y);
            }
        }
    }

    // Shown when the field was reached with the keyboard (Tab, Shift+Tab).
    FocusRing {
        target: root
        theme: root.theme
        targetRadius: root.radius
        visible: field.activeFocus && (field.focusReason === Qt.TabFocusReason
                                       || field.focusReason === Qt.BacktabFocusReason)
    }

    AppTextMenu {
        id: textMenu
        field: root.field
        theme: root.theme
    }
}
