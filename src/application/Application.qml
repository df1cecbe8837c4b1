import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Hourlune

// The root of the popover: the colour variant in force, the languages, the fixed insets, the
// background, the main screen and the navigator for pages and sheets above it.
FocusScope {
    id: root

    // The theme state first (the colours depend on it), then the settings (the background).
    readonly property QtObject themeBloc: Providers.themeBloc
    readonly property QtObject settingsBloc: Providers.settingsBloc
    readonly property bool transparentBackground: settingsBloc !== null
                                                  && Providers.isDesktop
                                                  && settingsBloc.transparentBackground
    // The insets screens lay out against, whatever the real window's are.
    readonly property int topInset: 13
    readonly property int bottomInset: 12
    readonly property int sideMargin: 12
    readonly property alias navigator: navigator
    readonly property alias mainScreen: mainLoader.item

    implicitWidth: 360
    implicitHeight: 640
    focus: true

    // The toolkit's controls follow the variant through the Material style.
    Material.theme: AppTheme.material.theme === 1 ? Material.Dark : Material.Light
    Material.primary: AppTheme.material.primary
    Material.accent: AppTheme.material.accent
    Material.background: AppTheme.material.background
    Material.foreground: AppTheme.material.foreground

    Binding {
        target: AppTheme
        property: "bloc"
        value: root.themeBloc
    }
    Binding {
        target: AppTheme
        property: "transitionDuration"
        value: 200
    }
    // Read at every gesture: switching the setting takes effect at the next tap.
    Binding {
        target: Haptics
        property: "enabled"
        value: root.settingsBloc ? root.settingsBloc.enabledHapticFeedback : true
    }

    // Every clock, the tray's tooltip and copied times follow the chosen time format.
    Binding {
        target: ClockFormat
        property: "mode"
        value: root.settingsBloc ? root.settingsBloc.timeFormat : "24h"
    }

    Component.onCompleted: AppRouter.navigator = navigator
    Component.onDestruction: {
        if (AppRouter.navigator === navigator)
            AppRouter.navigator = null;
        Providers.closeAll();
    }

    // A press that no control takes ends text editing: the focus comes back to the root.
    MouseArea {
        objectName: "focusCatcher"
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onPressed: mouse => {
            focusSink.forceActiveFocus();
            Qt.inputMethod.hide();
            mouse.accepted = false;
        }
    }

    // Takes the focus from a text field when an empty area is pressed. A plain item, not a
    // scope, so that no focused child inside keeps the active focus.
    Item {
        id: focusSink
        objectName: "focusSink"
    }

    // What shows through a transparent background. A macOS popover brings its own translucent
    // material; a desktop window has none, so the variant's background is laid under the
    // content, slightly see-through, to keep the text readable over any wallpaper.
    Rectangle {
        objectName: "popoverMaterial"
        anchors.fill: parent
        visible: root.transparentBackground && Qt.platform.os !== "osx"
        color: Qt.rgba(AppTheme.background.r, AppTheme.background.g, AppTheme.background.b,
                       AppTheme.backgroundOpacity)
    }

    Rectangle {
        objectName: "contentBackground"
        anchors.fill: parent
        color: root.transparentBackground ? "transparent" : AppTheme.background
    }

    Loader {
        id: mainLoader
        anchors.fill: parent
        anchors.leftMargin: root.sideMargin
        anchors.rightMargin: root.sideMargin
        focus: true
        // Under a page or sheet the main screen takes no keys and is out of the Tab chain: the
        // focus stays in what is on top.
        enabled: navigator.depth === 0
        sourceComponent: MainScreen {
            topInset: root.topInset
            bottomInset: root.bottomInset
        }
    }

    Navigator {
        id: navigator
        anchors.fill: parent
        z: 1
        onFocusLeft: mainLoader.forceActiveFocus()
    }
}
