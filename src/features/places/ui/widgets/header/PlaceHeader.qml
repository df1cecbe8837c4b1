import QtQuick
import Qt5Compat.GraphicalEffects
import Hourlune

// The pinned header: where the device is now (or the state of the location lookup) and, large,
// the time of the app clock. The clock grows as the header is pulled; what scrolls behind the
// header is blurred.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: null
    property QtObject appBloc: null
    // What scrolls behind the header, blurred into its background.
    property Item backdrop: null

    readonly property var userPlace: placesBloc ? placesBloc.currentUserPlace : ({})
    readonly property string permission: placesBloc ? placesBloc.permission : "denied"
    readonly property bool loading: placesBloc ? placesBloc.isUserLocationLoading : false
    // Which block shows: "loading", "denied", "deniedForever" or "place".
    readonly property string mode: loading ? "loading"
                                           : permission === "denied" ? "denied"
                                           : permission === "deniedForever" ? "deniedForever"
                                           : "place"
    readonly property bool hasSettingsPage: Qt.platform.os === "osx"
    readonly property real clockSize: Math.max(30, Math.min(80, Typography.timeText.pixelSize
                                                                 * height / 150))
    property string direction: "reverse"
    property date shownTime: appBloc ? appBloc.currentTime : new Date()
    property int rememberedOffset: 0

    function onClock() {
        if (!appBloc)
            return;
        const s = Math.trunc(appBloc.offsetSeconds);
        direction = rememberedOffset < s ? "forward" : "reverse";
        shownTime = appBloc.currentTime;
        Qt.callLater(() => root.rememberedOffset = s);
    }
    // A button that goes away once used hands the keyboard focus on first.
    function passFocusOn(button) {
        if (!button.activeFocus)
            return;
        const next = button.nextItemInFocusChain(true);
        if (next && next !== button)
            next.forceActiveFocus(Qt.TabFocusReason);
    }

    function tint(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a);
    }

    implicitWidth: 360
    implicitHeight: 80

    Component.onCompleted: onClock()
    Connections {
        target: root.appBloc
        function onStateChanged() {
            root.onClock();
        }
    }

    Accessible.role: Accessible.Grouping
    Accessible.name: qsTranslate("AppLocalizations", "Current place")

    // Background: the content behind, blurred (sigma 10), over the page colour.
    Rectangle {
        anchors.fill: parent
        color: root.theme.background
    }
    ShaderEffectSource {
        id: behind
        anchors.fill: parent
        sourceItem: root.backdrop
        sourceRect: Qt.rect(0, 0, root.width, root.height)
        live: true
        visible: false
    }
    FastBlur {
        anchors.fill: parent
        source: behind
        // FastBlur's box passes spread less than a true Gaussian: this reads like sigma 10.
        radius: 48
        visible: root.backdrop !== null
    }

    Item {
        id: row
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10

        // Only the block of the current state exists: hidden buttons are neither focusable nor
        // offered to screen readers.
        Loader {
            id: block
            anchors.left: parent.left
            anchors.right: clock.left
            anchors.rightMargin: 20
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            sourceComponent: root.mode === "loading" ? skeletonBlock
                           : root.mode === "denied" ? requestBlock
                           : root.mode === "deniedForever" ? deniedBlock
                           : placeBlock
        }

        Time {
            id: clock
            objectName: "headerClock"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            theme: root.theme
            time: root.shownTime
            utcOffset: Offsets.deviceOffsetSeconds(root.shownTime)
            direction: root.direction
            font: Typography.font(root.clockSize, Font.Bold)
            Accessible.role: Accessible.StaticText
            Accessible.name: shown
        }
    }

    Component {
        id: skeletonBlock
        Item {
            Column {
                objectName: "headerSkeleton"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 5
                Skeleton {
                    theme: root.theme
                    width: parent.width
                    height: 20
                }
                Skeleton {
                    theme: root.theme
                    width: parent.width - 20
                    height: 15
                }
            }
        }
    }

    Component {
        id: requestBlock
        Item {
            AppButton {
                id: request
                objectName: "requestPermission"
                anchors.verticalCenter: parent.verticalCenter
                theme: root.theme
                size: "small"
                kind: "rounded"
                color: root.tint(root.theme.primary, 0.1)
                textColor: root.theme.foreground
                text: qsTranslate("AppLocalizations", "Request location permission")
                activeFocusOnTab: true
                onTap: {
                    root.passFocusOn(request);
                    if (root.placesBloc)
                        root.placesBloc.getUserLocation();
                }
                Accessible.role: Accessible.Button
                Accessible.name: text
                Accessible.onPressAction: tap()
            }
        }
    }

    Component {
        id: deniedBlock
        Item {
            Column {
                objectName: "deniedForever"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 8
                width: parent.width - 16
                spacing: 2
                SmallText {
                    width: parent.width
                    theme: root.theme
                    text: qsTranslate("AppLocalizations", "Location services denied")
                    color: root.theme.secondary
                    wrapMode: Text.Wrap
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Loader {
                    objectName: "openSettings"
                    active: root.hasSettingsPage
                    sourceComponent: AppButton {
                        id: openSettings
                        theme: root.theme
                        size: "small"
                        kind: "rounded"
                        color: root.tint(root.theme.primary, 0.1)
                        textColor: root.theme.foreground
                        text: qsTranslate("AppLocalizations", "Open settings")
                        activeFocusOnTab: true
                        onTap: Qt.openUrlExternally(
                                   "x-apple.systempreferences:com.apple.preference.security?Privacy_LocationServices")
                        Accessible.role: Accessible.Button
                        Accessible.name: text
                        Accessible.onPressAction: tap()
                    }
                }
            }
        }
    }

    Component {
        id: placeBlock
        Item {
            Column {
                objectName: "userPlace"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 2
                RegularText {
                    width: parent.width
                    theme: root.theme
                    text: root.userPlace && root.userPlace.name ? root.userPlace.name : ""
                    font.weight: Font.Bold
                    font.pixelSize: Typography.regularText.pixelSize * 1.5
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                SmallText {
                    width: parent.width
                    visible: text !== ""
                    theme: root.theme
                    text: root.userPlace && root.userPlace.description ? root.userPlace.description
                                                                       : ""
                    color: root.theme.secondary
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                    Accessible.ignored: !visible
                }
            }
        }
    }
}
