import QtQuick
import QtQuick.Templates as T
import Hourlune

// A pop-up menu drawn in the theme: the theme's background with its radius and a faint outline,
// the app's font, kept 8 inside the window. Items are AppMenuItem (and AppMenuSeparator).
//
// A press on an item within the double-click time after the menu opened is ignored: it is the
// second click of a double click that opened the menu, not a choice.
//
// Keyboard: Up/Down (and Home/End) move through the items, Space, Enter and Return choose,
// Escape closes. `openWithKeyboard(index)` opens it with an item already current.
T.Menu {
    id: control

    property QtObject theme: AppTheme
    property int guardInterval: Qt.styleHints.mouseDoubleClickInterval
    readonly property bool guarding: guard.running

    // Makes `index` (or the first enabled item) current and focused once the menu shows.
    function focusItem(index) {
        let i = index >= 0 && index < count ? index : 0;
        while (i < count && itemAt(i) && !itemAt(i).enabled)
            ++i;
        if (i < count)
            currentIndex = i;
    }

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    margins: 8
    // The rest of the opening double click lands outside too: it must not close the menu.
    closePolicy: guarding ? T.Popup.CloseOnEscape
                          : T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    padding: 4
    font: Typography.regularText
    delegate: AppMenuItem {}

    onAboutToShow: guard.restart()
    onAboutToHide: guard.stop()

    Timer {
        id: guard
        interval: control.guardInterval
    }

    contentItem: ListView {
        implicitHeight: contentHeight
        implicitWidth: {
            let widest = 0;
            for (let i = 0; i < control.count; ++i) {
                const item = control.itemAt(i);
                if (item)
                    widest = Math.max(widest, item.implicitWidth);
            }
            return widest;
        }
        model: control.contentModel
        interactive: Window.window ? contentHeight + control.topPadding + control.bottomPadding
                                     > Window.window.height - 16 : false
        clip: true
        currentIndex: control.currentIndex
        keyNavigationEnabled: false
        boundsBehavior: Flickable.StopAtBounds
    }

    background: Rectangle {
        implicitWidth: 160
        implicitHeight: 32
        radius: control.theme.radius
        color: control.theme.background
        border.width: 1
        border.color: Qt.rgba(control.theme.foreground.r, control.theme.foreground.g,
                              control.theme.foreground.b, 0.15)
    }

    enter: Transition {
        NumberAnimation {
            property: "opacity"
            from: 0
            to: 1
            duration: control.theme.duration
        }
    }
    exit: Transition {
        NumberAnimation {
            property: "opacity"
            from: 1
            to: 0
            duration: control.theme.duration
        }
    }
}
