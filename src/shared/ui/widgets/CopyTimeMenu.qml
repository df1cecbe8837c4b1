import QtQuick
import Hourlune

// The menu of a card that shows a clock: "Copy time" puts `lineFor()` on the clipboard
// ("Tue 15:00 in Berlin (UTC+1)"). Made the first time it opens, so long lists carry no menus.
// `openAt(x, y)` opens it at a point of `target` (a right click); `isMenuKey(event)` tells the
// Menu key and Shift+F10, for which `openFromKeyboard()` opens it at the card's end with the
// first entry current. Closing gives the focus back to what had it.
Loader {
    id: root

    property Item target
    property QtObject theme: AppTheme
    property var lineFor: () => ""
    readonly property AppMenu menu: item
    property Item _returnFocus: null

    signal copied(string text)

    function isMenuKey(event) {
        return event.key === Qt.Key_Menu
            || (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier));
    }
    function openAt(x, y) {
        _returnFocus = target ? target.Window.activeFocusItem : null;
        active = true;
        item.popup(target, x, y);
    }
    function openFromKeyboard() {
        _returnFocus = target ? target.Window.activeFocusItem : null;
        active = true;
        item.popup(target, Math.max(0, target.width - item.implicitWidth - 12), target.height / 2);
        item.focusItem(0);
    }

    active: false
    sourceComponent: Component {
        AppMenu {
            theme: root.theme
            onOpened: {
                if (InputModality.keyboard)
                    focusItem(0);
            }
            onClosed: {
                if (root._returnFocus)
                    root._returnFocus.forceActiveFocus();
                root._returnFocus = null;
            }

            AppMenuItem {
                objectName: "copyTimeItem"
                theme: root.theme
                text: qsTranslate("AppLocalizations", "Copy time")
                onTriggered: {
                    const text = root.lineFor();
                    Clipboard.setText(text);
                    root.copied(text);
                }
            }
        }
    }
}
