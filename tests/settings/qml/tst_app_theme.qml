import QtQuick
import QtTest
import Hourlune

TestCase {
    name: "AppTheme"

    Text {
        id: rounded
        text: "Привет"
        font.family: AppTheme.fontFamily
        font.bold: true
    }

    // The variant in force reaches QML, with the Material mapping beside it.
    function test_variantAndMaterial() {
        compare(AppTheme.themeId, "default")
        compare(AppTheme.radius, 8)
        compare(AppTheme.duration, 100)
        compare(AppTheme.dark, AppTheme.systemDark)
        compare(AppTheme.material.theme, AppTheme.dark ? 1 : 0)
        verify(Qt.colorEqual(AppTheme.material.accent, AppTheme.primary))
        verify(Qt.colorEqual(AppTheme.material.primary, AppTheme.primary))
        verify(Qt.colorEqual(AppTheme.material.background, AppTheme.background))
        verify(Qt.colorEqual(AppTheme.material.foreground, AppTheme.foreground))
        compare(AppTheme.material.fontFamily, "SFProRounded")
    }

    // "SFProRounded" is the bundled rounded face, bold included.
    function test_roundedFont() {
        compare(AppTheme.fontFamily, "SFProRounded")
        compare(rounded.fontInfo.family, "Comfortaa")
        verify(rounded.fontInfo.bold)
    }
}
