import QtQuick

// `source` multiplied by the alpha of `maskSource` (texture providers of the same size), e.g. as
// a layer.effect. The shader is compiled with the build (mask.frag); the software renderer runs
// none, so callers leave this out there.
ShaderEffect {
    property var source: null
    property var maskSource: null

    fragmentShader: "qrc:/Hourlune/shaders/mask.frag.qsb"
}
