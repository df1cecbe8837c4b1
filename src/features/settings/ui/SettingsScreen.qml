import QtQuick
import QtQuick.Controls
import Hourlune

// The settings tab: the switches, the theme, the help links and the version, under a pinned
// header that blurs the content scrolling beneath it. Every control shows the containers' state
// and sends them events; the screen keeps nothing but the version text.
Item {
    id: screen

    readonly property QtObject settingsBloc: Providers.settingsBloc
    readonly property QtObject themeBloc: Providers.themeBloc
    property QtObject backendBloc: Providers.backendBloc
    readonly property bool desktop: Providers.isDesktop
    // "1.4.0+12"; empty until the application information is known.
    property string version: ""
    // The help links as configured in the build; an empty one hides its entry.
    property string feedbackBoardUrl: Providers.feedbackBoardUrl
    property string supportMailUrl: Providers.supportMailUrl
    readonly property alias flickable: flick
    // Links go to the system's opener; tests replace it.
    property var openUrl: url => Qt.openUrlExternally(url)
    // The link opened last and when: the second click of a double click opens no second mail
    // or browser window.
    property string _lastLink
    property real _lastLinkTime: 0

    function openLink(url) {
        const now = Date.now();
        if (url === _lastLink && now - _lastLinkTime < Qt.styleHints.mouseDoubleClickInterval)
            return;
        _lastLink = url;
        _lastLinkTime = now;
        openUrl(url);
    }

    // Whether the content is taller than the page (Russian titles take two lines): only then is
    // there a scroll bar, in a gutter of its own beside the cards.
    readonly property real naturalHeight: content.implicitHeight + header.height + 24
    readonly property bool overflows: naturalHeight > flick.height
    readonly property alias scrollBar: bar

    // Keeps the control that has the keyboard focus in view, clear of the header.
    readonly property Item focusedItem: Window.activeFocusItem
    onFocusedItemChanged: revealFocus()
    function revealFocus() {
        const item = focusedItem;
        let inside = false;
        for (let p = item; p; p = p.parent) {
            if (p === content) {
                inside = true;
                break;
            }
        }
        if (!inside)
            return;
        const top = item.mapToItem(flick.contentItem, 0, 0).y;
        const bottom = top + item.height;
        const margin = 8;
        let y = flick.contentY;
        if (top < y + header.height + margin)
            y = top - header.height - margin;
        else if (bottom > y + flick.height - margin)
            y = bottom - flick.height + margin;
        flick.contentY = Math.max(0, Math.min(y, flick.contentHeight - flick.height));
    }

    function setting(key, value) {
        settingsBloc.change(key, value);
    }

    Component.onCompleted: version = Providers.version

    // The content shows below the header; the header shows the same content blurred.
    Item {
        anchors.fill: parent
        anchors.topMargin: header.height
        clip: true

        Flickable {
            id: flick
            objectName: "settingsFlickable"
            y: -header.height
            width: parent.width
            height: screen.height
            // The page scrolls (and bounces) even when its content fits.
            contentHeight: Math.max(screen.naturalHeight, height + 1)
            flickableDirection: Flickable.VerticalFlick
            boundsBehavior: Flickable.DragAndOvershootBounds

            ScrollBar.vertical: AppScrollBar {
                id: bar
                objectName: "settingsScrollBar"
                policy: screen.overflows ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
                topPadding: header.height + 3
            }

            Column {
                id: content
                y: header.height + 4
                width: flick.width - (screen.overflows ? bar.width : 0)
                spacing: 24

                SettingsCard {
                    objectName: "settingsCard"
                    title: qsTranslate("AppLocalizations", "Settings")

                    // Only where there is haptic hardware to switch (not on Linux).
                    SettingsItemSwitch {
                        objectName: "hapticSwitch"
                        visible: Haptics.available
                        title: qsTranslate("AppLocalizations", "Haptic feedback")
                        icon: "qrc:/Hourlune/icons/viewfinder_circle.svg"
                        iconColor: AppTheme.background
                        value: screen.settingsBloc.enabledHapticFeedback
                        onChanged: value => screen.setting("enabled_haptic_feedback", value)
                    }
                    SettingsItemSwitch {
                        objectName: "relativeOffsetSwitch"
                        title: qsTranslate("AppLocalizations", "Relative timezone offset")
                        icon: "qrc:/Hourlune/icons/clock.svg"
                        iconColor: AppTheme.background
                        value: screen.settingsBloc.relativeTimezoneOffset
                        onChanged: value => screen.setting("relative_timezone_offset", value)
                    }
                    SettingsItemSelect {
                        objectName: "timeFormatSelector"
                        title: qsTranslate("AppLocalizations", "Time format")
                        icon: "qrc:/Hourlune/icons/clock_digits.svg"
                        iconColor: AppTheme.background
                        value: screen.settingsBloc.timeFormat
                        options: [
                            { title: qsTranslate("AppLocalizations", "24-hour"), value: "24h" },
                            { title: qsTranslate("AppLocalizations", "12-hour"), value: "12h" },
                            { title: qsTranslate("AppLocalizations", "As the system"),
                              value: "system" }
                        ]
                        onChanged: value => screen.setting("time_format", value)
                    }
                    SettingsItemSwitch {
                        objectName: "clockChangeNoticeSwitch"
                        title: qsTranslate("AppLocalizations", "Notify before clock changes")
                        icon: "qrc:/Hourlune/icons/bell.svg"
                        iconColor: AppTheme.background
                        value: screen.settingsBloc.notifyClockChanges
                        onChanged: value => screen.setting("notify_clock_changes", value)
                    }
                    SettingsItemSwitch {
                        objectName: "launchAtLoginSwitch"
                        visible: screen.desktop
                        title: qsTranslate("AppLocalizations", "Launch at login")
                        icon: "qrc:/Hourlune/icons/rocket_launch.svg"
                        iconColor: AppTheme.background
                        value: screen.settingsBloc.launchAtStart
                        onChanged: value => screen.setting("launch_at_start", value)
                    }
                }

                SettingsCard {
                    objectName: "interfaceCard"
                    title: qsTranslate("AppLocalizations", "Interface")

                    TransparentBackgroundSwitcher {
                        objectName: "transparentSwitch"
                        visible: screen.desktop
                        settingsBloc: screen.settingsBloc
                    }
                    ThemeSelector {
                        objectName: "themeSelector"
                        themeBloc: screen.themeBloc
                        settingsBloc: screen.settingsBloc
                    }
                }

                SettingsCard {
                    objectName: "friendsCard"
                    title: qsTranslate("AppLocalizations", "Friends")

                    ServerAddressField {
                        objectName: "serverAddressRow"
                        width: parent.width
                        padding: 12
                        backendBloc: screen.backendBloc
                    }
                }

                SettingsCard {
                    objectName: "helpCard"
                    visible: screen.supportMailUrl !== "" || screen.feedbackBoardUrl !== ""
                    title: qsTranslate("AppLocalizations", "Help & Support")

                    SettingsItemButton {
                        objectName: "feedbackButton"
                        visible: screen.supportMailUrl !== ""
                        title: qsTranslate("AppLocalizations", "Feedback")
                        icon: "qrc:/Hourlune/icons/envelope.svg"
                        iconColor: AppTheme.background
                        onTap: screen.openLink(screen.supportMailUrl)
                    }
                    SettingsItemButton {
                        objectName: "featuresButton"
                        visible: screen.feedbackBoardUrl !== ""
                        title: qsTranslate("AppLocalizations", "Request & Vote features")
                        icon: "qrc:/Hourlune/icons/envelope.svg"
                        iconColor: AppTheme.background
                        onTap: screen.openLink(screen.feedbackBoardUrl)
                    }
                }

                SmallText {
                    objectName: "versionText"
                    visible: screen.version !== ""
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: screen.version !== ""
                          ? qsTranslate("AppLocalizations", "Version: %1").arg(screen.version) : ""
                    color: AppTheme.secondary
                }
            }
        }
    }

    // The pinned header: the title over the blurred content beneath it.
    Item {
        id: header
        objectName: "settingsHeader"
        width: parent.width
        height: title.implicitHeight + 20
        clip: true

        // The blur runs a shader: the software renderer has none, so there the content is not
        // copied into a layer every frame for nothing.
        Loader {
            objectName: "settingsHeaderBlur"
            anchors.fill: parent
            active: GraphicsInfo.api !== GraphicsInfo.Software
                    && GraphicsInfo.api !== GraphicsInfo.Unknown
            sourceComponent: Item {
                ShaderEffectSource {
                    id: beneath
                    anchors.fill: parent
                    sourceItem: flick
                    sourceRect: Qt.rect(0, 0, header.width, header.height)
                    live: true
                    visible: false
                }
                BlurEffect {
                    anchors.fill: parent
                    source: beneath
                    sigma: 10
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            // Desktop systems show the blur alone.
            color: screen.desktop ? "transparent"
                                  : Qt.rgba(AppTheme.background.r, AppTheme.background.g,
                                            AppTheme.background.b, 0.9)
        }
        TitleText {
            id: title
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: qsTranslate("AppLocalizations", "Settings")
            Accessible.role: Accessible.Heading
            Accessible.name: text
        }
    }
}
