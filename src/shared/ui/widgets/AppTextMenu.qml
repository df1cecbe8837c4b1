import QtQuick
import Hourlune

// The text menu of a field (Cut, Copy, Paste, Select All) in the theme, made the first time it
// opens. The field opens it with `openAt(x, y)` (a right click) and hands its key presses to
// `openFromKey(event)` (the Menu key, Shift+F10); closing gives the field its focus back.
Loader {
    id: root

    // A TextInput-like field: TextField, TextInput or a template text field.
    property Item field
    property QtObject theme: AppTheme
    readonly property AppMenu menu: item

    function openAt(x, y) {
        field.forceActiveFocus();
        active = true;
        item.popup(field, x, y);
    }
    // Accepts and opens for the Menu key or Shift+F10, at the cursor.
    function openFromKey(event) {
        if (event.key === Qt.Key_Menu
                || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))) {
            event.accepted = true;
            const r = field.cursorRectangle;
            openAt(r.x, r.y + r.height);
        }
    }

    active: false
    sourceComponent: Component {
        AppMenu {
            theme: root.theme
            // Editing goes on in the field once the menu is gone.
            onClosed: root.field.forceActiveFocus()

            AppMenuItem {
                objectName: "cutItem"
                text: qsTranslate("AppLocalizations", "Cut")
                enabled: root.field.selectedText.length > 0 && !root.field.readOnly
                         && root.field.echoMode === TextInput.Normal
                onTriggered: root.field.cut()
            }
            AppMenuItem {
                objectName: "copyItem"
                text: qsTranslate("AppLocalizations", "Copy")
                enabled: root.field.selectedText.length > 0
                         && root.field.echoMode === TextInput.Normal
                onTriggered: root.field.copy()
            }
            AppMenuItem {
                objectName: "pasteItem"
                text: qsTranslate("AppLocalizations", "Paste")
                enabled: root.field.canPaste && !root.field.readOnly
                onTriggered: root.field.paste()
            }
            AppMenuSeparator {
                theme: root.theme
            }
            AppMenuItem {
                objectName: "selectAllItem"
                text: qsTranslate("AppLocalizations", "Select All")
                enabled: root.field.length > 0
                onTriggered: root.field.selectAll()
            }
        }
    }
}
