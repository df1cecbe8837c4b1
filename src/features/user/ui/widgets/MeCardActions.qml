import QtQuick
import QtQuick.Controls
import Hourlune

// The "…" button of my card and its menu: Copy email, My requests, Logout.
AppButton {
    id: root

    property QtObject userBloc
    property QtObject authBloc
    readonly property string email: userBloc && userBloc.userData.email !== undefined
                                    ? userBloc.userData.email : ""
    // The menu, made the first time it opens.
    readonly property Menu menu: menuLoader.item

    function openMenu() {
        menuLoader.active = true;
        menuLoader.item.popup(root, 0, root.height + 4);
    }

    signal myRequests
    signal refresh

    kind: "secondary"
    size: "small"
    width: 32
    activeFocusOnTab: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: qsTranslate("AppLocalizations", "Menu")
    // (A screen reader's press taps it, as for every AppButton.)
    onTap: openMenu()

    SvgIcon {
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        source: "qrc:/Hourlune/icons/ellipsis.svg"
        color: root.theme.foreground
    }

    component Entry: MenuItem {
        id: entry
        property string detail
        implicitWidth: 200
        implicitHeight: detail !== "" ? 44 : 32
        Accessible.name: text
        Accessible.description: detail
        // A screen reader's press runs the entry as a click does.
        Accessible.onPressAction: {
            if (entry.menu)
                entry.menu.close();
            entry.triggered();
        }
        contentItem: Column {
            leftPadding: 4
            RegularText {
                theme: root.theme
                text: entry.text
                Accessible.ignored: true
            }
            SmallText {
                visible: entry.detail !== ""
                theme: root.theme
                font: Typography.font(12, Font.Normal)
                color: root.theme.secondary
                text: entry.detail
                Accessible.ignored: true
            }
        }
        background: Rectangle {
            radius: 6
            color: entry.highlighted ? Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                               root.theme.primary.b, 0.15) : "transparent"
        }
    }

    Loader {
        id: menuLoader
        active: false
        sourceComponent: Component {
            Menu {
                id: menu
                objectName: "meCardMenu"
                padding: 4
                background: FilledDecoration {
                    implicitWidth: 200
                    theme: root.theme
                    radius: 10
                    color: Qt.tint(root.theme.background, Qt.rgba(root.theme.foreground.r,
                                   root.theme.foreground.g, root.theme.foreground.b, 0.08))
                }

                Entry {
                    objectName: "copyEmail"
                    text: qsTranslate("AppLocalizations", "Copy email")
                    detail: root.email
                    onTriggered: FriendsTab.copyToClipboard(root.email)
                }
                Entry {
                    objectName: "refresh"
                    text: qsTranslate("AppLocalizations", "Refresh")
                    onTriggered: root.refresh()
                }
                Entry {
                    objectName: "myRequests"
                    text: qsTranslate("AppLocalizations", "My requests")
                    onTriggered: root.myRequests()
                }
                Entry {
                    objectName: "logout"
                    text: qsTranslate("AppLocalizations", "Logout")
                    onTriggered: root.authBloc.logout()
                }
            }
        }
    }
}
