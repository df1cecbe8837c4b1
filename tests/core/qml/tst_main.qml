import QtQuick
import QtTest
import Hourlune

// The module loads and the root shows with the theme's background.
TestCase {
    name: "Main"
    when: windowShown

    Loader {
        id: loader
        source: "qrc:/Hourlune/Main.qml"
    }

    function test_rootLoads() {
        verify(loader.item !== null)
        compare(loader.item.implicitWidth, 360)
        compare(loader.item.implicitHeight, 640)
        verify(AppTheme.background !== undefined)
    }
}
