import QtQuick
import Hourlune

// A round picture of a person: the image at `source`, or the person placeholder while there is
// none, while it loads and when it fails.
Item {
    id: root

    property QtObject theme: AppTheme
    property string source
    property real size: 50
    readonly property bool loaded: image.status === AvatarImage.Ready
    readonly property color faint: Qt.rgba(theme.foreground.r, theme.foreground.g,
                                           theme.foreground.b, 0.1)

    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: loaded ? qsTranslate("AppLocalizations", "Avatar")
                            : qsTranslate("AppLocalizations", "No avatar")

    Rectangle {
        id: placeholder
        objectName: "avatarPlaceholder"
        anchors.fill: parent
        radius: width / 2
        color: root.faint
        visible: !root.loaded

        SvgIcon {
            anchors.centerIn: parent
            width: root.size * 0.55
            height: width
            source: "qrc:/Hourlune/icons/person.svg"
            color: root.theme.secondary
        }
    }
    AvatarImage {
        id: image
        anchors.fill: parent
        source: root.source
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "transparent"
        border.width: 1
        border.color: root.faint
    }
}
