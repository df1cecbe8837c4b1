import QtQuick
import Hourlune

// Clips its content to a squircle rectangle with corners `radius`, or to a squircle pill when
// `radius` reaches half the height. The software renderer cannot run the mask's shader, so there
// the content is clipped to the plain rectangle instead of disappearing.
Item {
    id: root

    property real radius: 8
    default property alias content: contentItem.data
    readonly property bool masked: GraphicsInfo.api !== GraphicsInfo.Software

    Item {
        id: contentItem
        anchors.fill: parent
        clip: !root.masked
        layer.enabled: root.masked && width > 0 && height > 0
        layer.smooth: true
        layer.effect: MaskEffect {
            maskSource: maskTexture
        }
    }

    SquircleShape {
        id: mask
        anchors.fill: parent
        visible: false
        color: "black"
        radius: root.radius
        isRounded: root.radius >= root.height / 2
    }
    ShaderEffectSource {
        id: maskTexture
        anchors.fill: parent
        sourceItem: mask
        hideSource: true
        visible: false
    }
}
