import QtQuick
import QtQuick.Controls
import Hourlune

// The pinned header: the user's place (the one they set, else where the device is, else the city
// of the system's zone where the platform asks for no permission) with its offset, or the state
// of the location lookup, and, large, the time of the app clock there. The clock grows as the
// header is pulled; what scrolls behind the header is blurred. The place is a button (click,
// Enter or Space, or its accessible press): it asks for "Set my place".
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: null
    property QtObject appBloc: null
    // What scrolls behind the header, blurred into its background.
    property Item backdrop: null

    readonly property var userPlace: placesBloc && placesBloc.currentUserPlace
                                     ? placesBloc.currentUserPlace : ({})
    readonly property bool hasPlace: !!(userPlace.id || userPlace.name || userPlace.timezone)
    readonly property string zone: userPlace.timezone || ""
    readonly property string permission: placesBloc ? placesBloc.permission : "denied"
    readonly property bool loading: placesBloc ? placesBloc.isUserLocationLoading : false
    readonly property bool chosen: placesBloc ? !!placesBloc.isUserPlaceChosen : false
    // Whether the platform asks for the location permission and has a page to grant it later
    // (macOS); elsewhere a refusal is nothing the user can act on and the place always shows.
    readonly property bool hasPermissionFlow: placesBloc && placesBloc.hasPermissionFlow !== undefined
                                              ? placesBloc.hasPermissionFlow
                                              : Qt.platform.os === "osx"
    // Which block shows: "loading", "denied", "deniedForever" or "place".
    readonly property string mode: chosen && hasPlace ? "place"
                                 : !hasPermissionFlow ? (hasPlace ? "place" : "loading")
                                 : loading ? "loading"
                                 : permission === "denied" ? "denied"
                                 : permission === "deniedForever" ? "deniedForever"
                                 : "place"
    readonly property bool hasSettingsPage: hasPermissionFlow
    // The place's UTC offset at the time shown ("UTC+9", "UTC-3:30", "UTC"); nothing when the
    // place is named after it already (a zone such as Etc/UTC names no city).
    readonly property string offsetText: {
        if (zone === "")
            return "";
        const shift = Offsets.shownText(zone, shownTime, false);
        const text = shift === "0" ? "UTC" : "UTC" + shift;
        return text === (userPlace.name || "") ? "" : text;
    }

    // The coming change of the place's clocks, worded as on the cards ("" when none this week).
    readonly property string clockChangeText: mode === "place" && zone !== ""
                                              ? changeSource.text : ""
    readonly property ClockChangeLine changeSource: ClockChangeLine {
        zone: root.zone
        time: root.shownTime
    }

    // The place was activated: the screen opens "Set my place".
    signal setPlaceRequested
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
    // The blur runs a shader: the software renderer has none and draws nothing for it, yet the
    // list behind would still be copied into a layer every frame. There the page colour alone
    // is the background.
    Loader {
        objectName: "headerBlur"
        anchors.fill: parent
        active: root.backdrop !== null && GraphicsInfo.api !== GraphicsInfo.Software
                && GraphicsInfo.api !== GraphicsInfo.Unknown
        sourceComponent: Item {
            ShaderEffectSource {
                id: behind
                anchors.fill: parent
                sourceItem: root.backdrop
                sourceRect: Qt.rect(0, 0, root.width, root.height)
                live: true
                visible: false
            }
            BlurEffect {
                anchors.fill: parent
                source: behind
                sigma: 10
            }
        }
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
            // The time at the place shown: the one the user set may lie in another zone.
            utcOffset: root.mode === "place" && root.zone !== ""
                       ? Offsets.zoneOffsetSeconds(root.zone, root.shownTime)
                       : Offsets.deviceOffsetSeconds(root.shownTime)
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
            Tappable {
                id: placeButton
                objectName: "userPlaceButton"
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                height: placeColumn.implicitHeight + 8
                theme: root.theme
                focusRadius: 8
                onTap: root.setPlaceRequested()
                // A clock-change line cut short beside the clock reads in full on hover.
                ToolTip.visible: isHovered && changeLine.visible && changeLine.truncated
                ToolTip.text: root.clockChangeText
                ToolTip.delay: Qt.styleHints.mousePressAndHoldInterval
                Accessible.role: Accessible.Button
                Accessible.name: [root.userPlace.name || "", root.userPlace.description || "",
                                  root.offsetText, root.clockChangeText]
                                 .filter(t => t !== "").join(", ")
                Accessible.description: qsTranslate("AppLocalizations", "Set my place")
                Accessible.onPressAction: root.setPlaceRequested()

                Rectangle {
                    anchors.fill: parent
                    radius: 8
                    color: root.tint(root.theme.foreground, placeButton.isPressed ? 0.08 : 0.04)
                    visible: placeButton.isHovered || placeButton.isPressed
                }
                Column {
                    id: placeColumn
                    objectName: "userPlace"
                    x: 4
                    y: 4
                    width: placeButton.width - 8
                    spacing: 2
                    RegularText {
                        objectName: "userPlaceName"
                        width: parent.width
                        theme: root.theme
                        text: root.userPlace.name || ""
                        font.weight: Font.Bold
                        font.pixelSize: Typography.regularText.pixelSize * 1.5
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                    Row {
                        width: parent.width
                        spacing: 6
                        SmallText {
                            id: offsetLabel
                            objectName: "userPlaceOffset"
                            visible: text !== ""
                            theme: root.theme
                            text: root.offsetText
                            font.weight: Font.DemiBold
                            color: root.theme.secondary
                            Accessible.ignored: true
                        }
                        SmallText {
                            objectName: "userPlaceDescription"
                            width: Math.min(implicitWidth,
                                            parent.width - (offsetLabel.visible
                                                            ? offsetLabel.width + parent.spacing : 0))
                            visible: text !== ""
                            theme: root.theme
                            text: root.userPlace.description || ""
                            color: root.theme.secondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            Accessible.ignored: true
                        }
                    }
                    SmallText {
                        id: changeLine
                        objectName: "userPlaceClockChange"
                        width: parent.width
                        visible: text !== ""
                        theme: root.theme
                        text: root.clockChangeText
                        color: root.theme.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        Accessible.ignored: true
                    }
                }
            }
        }
    }
}
