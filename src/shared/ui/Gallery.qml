import QtQuick
import Hourlune

// Every shared widget in every theme variant, for looking at changes (`hourlune --gallery`).
// `variantIndex` -1 shows all variants side by side; otherwise only that one.
Rectangle {
    id: gallery

    property int variantIndex: -1
    // Drives the rolling clock; `autoRoll` advances it every 1.5 s.
    property int minuteOfDay: 9 * 60 + 59
    property bool autoRoll: true
    property string rollDirection: "forward"

    // The built-in themes' variants, with the same members as AppTheme.
    readonly property var variants: AppTheme.variants().map(
        v => themeComponent.createObject(gallery, v))
    readonly property var shownVariants: variantIndex < 0 ? variants : [variants[variantIndex]]

    function clockText(minutes) {
        const m = ((minutes % 1440) + 1440) % 1440;
        const pad = n => (n < 10 ? "0" : "") + n;
        return pad(Math.floor(m / 60)) + ":" + pad(m % 60);
    }

    color: "#808080"
    implicitWidth: shownVariants.length * 380 + 20
    implicitHeight: row.height + 20

    Component {
        id: themeComponent
        QtObject {
            property string name
            property bool dark
            property color primary
            property color foreground
            property color background
            property color danger
            property color secondary
            property real backgroundOpacity: 0.95
            property real inactiveOpacity: 0.5
            property real radius: 8
            property int duration: 100
        }
    }

    Timer {
        interval: 1500
        repeat: true
        running: gallery.autoRoll
        onTriggered: gallery.minuteOfDay += gallery.rollDirection === "forward" ? 1 : -1
    }

    Flickable {
        anchors.fill: parent
        contentWidth: row.width + 20
        contentHeight: row.height + 20

        Row {
            id: row
            x: 10
            y: 10
            spacing: 20

            Repeater {
                model: gallery.shownVariants

                Rectangle {
                    id: page
                    required property var modelData
                    readonly property QtObject t: modelData
                    readonly property color faint: Qt.rgba(t.foreground.r, t.foreground.g,
                                                           t.foreground.b, 0.1)

                    width: 360
                    height: content.height + 32
                    color: t.background

                    Column {
                        id: content
                        x: 16
                        y: 16
                        width: parent.width - 32
                        spacing: 12

                        TitleText { theme: page.t; text: page.t.name }
                        Row {
                            spacing: 12
                            RegularText { theme: page.t; text: "Regular" }
                            SmallText { theme: page.t; text: "Small" }
                            TimeText { theme: page.t; text: "Time" }
                        }

                        Row {
                            spacing: 10
                            FilledDecoration { theme: page.t; width: 70; height: 44; color: page.faint }
                            FilledDecoration { theme: page.t; width: 70; height: 44; color: page.t.primary; isRounded: true }
                            OutlineDecoration { theme: page.t; width: 70; height: 44; color: page.faint }
                            OutlineDecoration {
                                theme: page.t; width: 70; height: 44; radius: 16
                                color: "transparent"; borderColor: page.t.danger; borderWidth: 2
                            }
                        }

                        Row {
                            spacing: 10
                            CupertinoRRectClipper {
                                objectName: "clipDemo"
                                width: 150; height: 60; radius: 16
                                Rectangle {
                                    anchors.fill: parent
                                    gradient: Gradient {
                                        GradientStop { position: 0; color: page.t.primary }
                                        GradientStop { position: 1; color: page.t.danger }
                                    }
                                }
                            }
                            CupertinoRRectClipper {
                                width: 150; height: 40; radius: 20
                                Rectangle { anchors.fill: parent; color: page.t.primary }
                                RegularText {
                                    anchors.centerIn: parent; theme: page.t
                                    color: page.t.background; text: "Clipped pill"
                                }
                            }
                        }

                        Skeleton { theme: page.t; height: 24 }

                        ListGroup {
                            theme: page.t
                            width: content.width
                            title: "List group"
                            RegularText { theme: page.t; text: "First entry" }
                            RegularText { theme: page.t; text: "Second entry" }
                        }

                        Flow {
                            width: content.width
                            spacing: 8
                            AppButton { theme: page.t; kind: "primary"; text: "Primary"; textColor: page.t.background }
                            AppButton { theme: page.t; kind: "secondary"; text: "Secondary" }
                            AppButton { theme: page.t; kind: "rounded"; text: "Rounded"; textColor: page.t.background }
                            AppButton {
                                theme: page.t; kind: "icon"
                                SvgIcon { width: 20; height: 20; source: "qrc:/Hourlune/icons/cog_8_tooth.svg"; color: page.t.foreground }
                            }
                            AppButton { theme: page.t; kind: "primary"; size: "small"; text: "Small"; textColor: page.t.background }
                            AppButton { theme: page.t; kind: "secondary"; size: "small"; text: "Small" }
                            AppButton { theme: page.t; kind: "rounded"; size: "small"; text: "Small"; textColor: page.t.background }
                            AppButton {
                                theme: page.t; kind: "icon"; size: "small"
                                SvgIcon { width: 16; height: 16; source: "qrc:/Hourlune/icons/users.svg"; color: page.t.foreground }
                            }
                            AppButton { theme: page.t; kind: "primary"; text: "Disabled"; textColor: page.t.background; disabled: true }
                            AppButton { theme: page.t; kind: "secondary"; text: "Pressed"; pressed: true }
                            AppButton { theme: page.t; kind: "secondary"; text: "Hovered"; hovered: true }
                        }

                        AppInput { theme: page.t; width: content.width; hint: "Search for a city" }
                        AppInput { theme: page.t; width: content.width; text: "Amsterdam" }

                        PlaceholderButton { theme: page.t; width: content.width; text: "Add new place" }

                        SettingsCard {
                            theme: page.t
                            width: content.width
                            title: "General"
                            SettingsItemSwitch {
                                theme: page.t; iconColor: page.faint; value: true
                                icon: "qrc:/Hourlune/icons/users.svg"; title: "Haptic feedback"
                            }
                            SettingsItemSelect {
                                theme: page.t; iconColor: page.t.danger; value: "nord"
                                icon: "qrc:/Hourlune/icons/cog_8_tooth.svg"; title: "Theme"
                                options: [{ title: "Default", value: "default" }, { title: "Nord", value: "nord" }]
                            }
                            SettingsItemButton {
                                theme: page.t; iconColor: page.faint
                                icon: "qrc:/Hourlune/icons/globe_asia_australia.svg"; title: "Feedback"
                            }
                        }
                        SettingsCard {
                            theme: page.t
                            width: content.width
                            title: "One row"
                            SettingsItemSelect {
                                theme: page.t; iconColor: page.faint; value: "none"
                                icon: "qrc:/Hourlune/icons/globe_asia_australia.svg"; title: "Unmatched"
                                options: [{ title: "Default", value: "default" }]
                            }
                        }

                        Row {
                            spacing: 24
                            Time {
                                theme: page.t
                                text: gallery.clockText(gallery.minuteOfDay)
                                direction: gallery.rollDirection
                            }
                            Time {
                                theme: page.t
                                font: Typography.regularText
                                text: "23:59"
                                anchors.bottom: parent.bottom
                            }
                        }

                        Timescroller {
                            theme: page.t
                            width: content.width
                            AppButton {
                                theme: page.t; kind: "rounded"; size: "small"
                                color: page.t.background; text: "+01:15"
                            }
                        }

                        AppNavbar {
                            theme: page.t
                            width: content.width
                            selectedIndex: 1
                            items: [
                                AppNavbarItem { icon: "qrc:/Hourlune/icons/users.svg" },
                                AppNavbarItem { icon: "qrc:/Hourlune/icons/globe_asia_australia.svg" },
                                AppNavbarItem { icon: "qrc:/Hourlune/icons/cog_8_tooth.svg" }
                            ]
                        }
                    }
                }
            }
        }
    }
}
