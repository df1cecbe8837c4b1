import QtQuick

// A Gaussian blur of `source` (an item with a layer, a ShaderEffectSource, or the texture a
// layer.effect hands over; smoothly filtered: layer.smooth) with the deviation `sigma` in item
// pixels: one pass across into a texture, one pass down. The shaders are compiled with the build (blur.frag); the software
// renderer runs none, so callers leave this out there.
Item {
    id: root

    property var source: null
    property real sigma: 0

    ShaderEffect {
        id: across
        anchors.fill: parent
        readonly property var source: root.source
        readonly property real sigma: root.sigma
        readonly property vector2d texelStep: Qt.vector2d(1 / Math.max(1, width), 0)
        fragmentShader: "qrc:/Hourlune/shaders/blur.frag.qsb"
    }
    ShaderEffectSource {
        id: acrossTexture
        anchors.fill: parent
        sourceItem: across
        hideSource: true
        visible: false
        smooth: true
    }
    ShaderEffect {
        anchors.fill: parent
        readonly property var source: acrossTexture
        readonly property real sigma: root.sigma
        readonly property vector2d texelStep: Qt.vector2d(0, 1 / Math.max(1, height))
        fragmentShader: "qrc:/Hourlune/shaders/blur.frag.qsb"
    }
}
