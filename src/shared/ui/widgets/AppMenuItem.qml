import QtQuick
import QtQuick.Templates as T
import Hourlune

// One entry of an AppMenu: its text in the app's font and the theme's foreground, a tint of the
// theme's primary while current or pressed, dimmed when disabled. Enter and Return choose it as
// Space does.
T.MenuItem {
    id: control

    property QtObject theme: menu && menu.theme ? menu.theme : AppTheme

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    padding: 6
    leftPadding: 12
    rightPadding: 12
    font: Typography.regularText
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    // A screen reader's press chooses the entry as a click does (the template's own press
    // action does not reach `triggered`).
    Accessible.onPressAction: choose()

    function choose() {
        if (!enabled)
            return;
        // As a click does: the menu goes, then the action runs.
        if (menu)
            menu.dismiss();
        triggered();
    }

    Keys.onReturnPressed: choose()
    Keys.onEnterPressed: choose()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.theme.foreground
        opacity: control.enabled ? 1 : 0.4
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        Accessible.ignored: true
    }

    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 30
        radius: Math.max(0, control.theme.radius - 2)
        color: Qt.rgba(control.theme.primary.r, control.theme.primary.g, control.theme.primary.b,
                       control.down ? 0.25 : (control.highlighted ? 0.15 : 0))
    }

    // Swallows the presses of the click that opened the menu (see AppMenu).
    MouseArea {
        anchors.fill: parent
        z: 1
        enabled: control.menu ? control.menu.guarding === true : false
        acceptedButtons: Qt.AllButtons
    }
}
