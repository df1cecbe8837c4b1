// The text styles and the switch as they come out of the QML module, without AppTheme or
// anything else made first.
#include "decorations/curve.h"
#include "decorations/curves.h"
#include "features/theme/domain/hourlune_theme.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QJSValue>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>
#include <cmath>
#include <memory>

// Refers to the statically linked plugin by name. Without such a reference the linker may leave it
// out, and "import Hourlune" would fail at run time.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

using namespace hourlune;

namespace {

// Undoes the sRGB curve for each channel and then weights the three by how bright they look,
// giving 0 for black and 1 for white. Very dark channels use the straight part of the curve.
double luminance(const QColor &color) {
    const auto channel = [](double v) {
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// The lighter colour goes on top, so the order of arguments does not matter. Results run from 1
// for equal colours to 1.05 / 0.05 = 21 for black on white.
double contrast(const QColor &a, const QColor &b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace

// One engine serves all tests, so the import path set in initTestCase holds for each of them.
// Objects from make() are locals of the tests and are gone before the engine is.
class TestWidgetStyles : public QObject {
    Q_OBJECT

    QQmlEngine m_engine;

    // Builds an object from QML source and hands it to the caller. It returns null when the source
    // does not compile or load, after logging the errors, so callers check the result first. The
    // URL only gives the text a base address and a name in messages.
    std::unique_ptr<QObject> make(const QByteArray &qml) {
        QQmlComponent component(&m_engine);
        component.setData(qml, QUrl(QStringLiteral("qrc:/test/Styles.qml")));
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning("%s", qPrintable(component.errorString()));
        return object;
    }

private Q_SLOTS:
    // Qt Test calls this before the other tests, so the module is found under the resource root by
    // the time make() first needs it.
    void initTestCase() { m_engine.addImportPath(QStringLiteral("qrc:/")); }

    // Text in each style resolves to the bundled rounded face, not the system's default,
    // although nothing but the styles was made before it.
    void textResolvesToTheBundledFace_data() {
        // The style is the name of a Typography property and is pasted into the QML source. Only
        // the regular one is expected not to be bold.
        QTest::addColumn<QString>("style");
        QTest::addColumn<bool>("bold");
        QTest::newRow("regular") << "regularText" << false;
        QTest::newRow("small") << "smallText" << true;
        QTest::newRow("time") << "timeText" << true;
        QTest::newRow("title") << "titleText" << true;
    }
    void textResolvesToTheBundledFace() {
        QFETCH(QString, style);
        QFETCH(bool, bold);
        auto text = make("import QtQuick\nimport Hourlune\nText { text: \"Добрый день, 12:45\"; "
                         "font: Typography." +
                         style.toUtf8() + " }");
        QVERIFY(text);
        const QFont font = text->property("font").value<QFont>();
        // QFont holds what was asked for, QFontInfo what the system matched. Only the latter
        // reveals a fallback when the face was not registered.
        const QFontInfo info(font);
        QCOMPARE(info.family(), QStringLiteral("Comfortaa"));
        QCOMPARE(info.bold(), bold);
        // The same question put to the Text item itself, through its own fontInfo property.
        const QJSValue shown = qvariant_cast<QJSValue>(text->property("fontInfo"));
        QCOMPARE(shown.property(QStringLiteral("family")).toString(), QStringLiteral("Comfortaa"));
    }

    // Small text lines are 1.2 times the size, not the 18 px of the regular style's leading.
    void smallTextLineHeight() {
        // SmallText gets a theme object with just a foreground colour, so no application theme has
        // to exist.
        auto text = make("import QtQuick\nimport Hourlune\nSmallText { theme: QtObject { "
                         "property color foreground: \"black\" } text: \"one\\ntwo\\nthree\" }");
        QVERIFY(text);
        const double pixelSize = 12.6;
        const double lines = 3;
        const double height = text->property("contentHeight").toDouble();
        // Expected is 3 * 1.2 * 12.6 = 45.36, with one pixel per line allowed for rounding. Lines
        // of 18 px would give 54 and fail.
        QVERIFY2(std::abs(height - lines * 1.2 * pixelSize) <= lines,
                 qPrintable(QStringLiteral("three lines are %1 px tall").arg(height)));
    }

    // The curves the screens use are the designed ones: the smooth curve of period 0.6 and the
    // entering and leaving cubics of the digit roll.
    void appCurvesAreTheDesignedOnes() {
        const SmoothCurve smooth(0.6);
        const CubicCurve enter(0.42, 0.53, 0.34, 1.55);
        const CubicCurve leave(0.9, 0.66, 0.99, 1.55);
        const QEasingCurve easing = Curves::smoothCurve();
        // 201 samples including both ends. The smooth curve is checked both as a plain function
        // and as the QEasingCurve.
        for (int i = 0; i <= 200; ++i) {
            const double t = i / 200.0;
            QCOMPARE(Curves::smooth(t), smooth.transform(t));
            QCOMPARE(easing.valueForProgress(t), smooth.transform(t));
            QCOMPARE(Curves::enter(t), enter.transform(t));
            QCOMPARE(Curves::leave(t), leave.transform(t));
        }
        // A fixed value independent of SmoothCurve: 6^-5 / 2 is about 0.0000643, so the curve is
        // at about 0.9999357 halfway.
        QVERIFY(std::abs(Curves::smooth(0.5) - (1 - std::pow(6.0, -5) / 2)) < 1e-12);
        // A point of each cubic, from its control points: for x(m) = t the value is y(m).
        const auto bezier = [](double a, double b, double m) {
            return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
        };
        // For enter at m = 0.5, x is 0.41 and y is 0.905, so enter(0.41) must be within 0.01 of
        // 0.905. At m = 0.8 y is about 1.158: the curve overshoots 1, and clamping it would fail
        // here.
        for (const double m : {0.2, 0.5, 0.8}) {
            QVERIFY(std::abs(Curves::enter(bezier(0.42, 0.34, m)) - bezier(0.53, 1.55, m)) < 0.01);
            QVERIFY(std::abs(Curves::leave(bezier(0.9, 0.99, m)) - bezier(0.66, 1.55, m)) < 0.01);
        }
    }

    // On and off, the thumb stands out from the track, and the track from the row under it,
    // by at least 3:1 (the contrast asked of controls) in every variant of every theme.
    void switchThumbIsReadableInEveryVariant() {
        for (const HourluneTheme &theme : kCoreThemes()) {
            for (const bool dark : {false, true}) {
                for (const bool checked : {true, false}) {
                    const AppThemeData &data = theme.variant(dark);
                    // The arguments replace %1 to %5 by number, not by place in the text. A
                    // duration of 0 keeps animation out, so the colours read below are the final
                    // ones.
                    const QString qml =
                        QStringLiteral(
                            "import QtQuick\nimport Hourlune\nAppSwitch { checked: %5; theme: "
                            "QtObject { property color primary: \"%1\"; property color "
                            "foreground: \"%2\"; property color background: \"%3\"; property "
                            "color secondary: \"%4\"; property real radius: 8; property int "
                            "duration: 0 } }")
                            .arg(data.primary.name(), data.foreground.name(),
                                 data.background.name(), data.secondary.name(),
                                 checked ? QStringLiteral("true") : QStringLiteral("false"));
                    auto control = make(qml.toUtf8());
                    QVERIFY(control);
                    // Found by objectName, so renaming the track or thumb in the QML breaks this
                    // test.
                    auto *track = control->findChild<QObject *>(QStringLiteral("track"));
                    auto *thumb = control->findChild<QObject *>(QStringLiteral("thumb"));
                    QVERIFY(track && thumb);
                    const QColor trackColor = track->property("color").value<QColor>();
                    // Makes sure the switch really took the state and theme given before any
                    // contrast is measured.
                    QCOMPARE(trackColor, checked ? data.primary : data.secondary);
                    const QColor thumbColor = thumb->property("color").value<QColor>();
                    // The settings row: a 10 % foreground over the background.
                    const QColor row = QColor::fromRgbF(
                        data.foreground.redF() * 0.1 + data.background.redF() * 0.9,
                        data.foreground.greenF() * 0.1 + data.background.greenF() * 0.9,
                        data.foreground.blueF() * 0.1 + data.background.blueF() * 0.9);
                    // Names the failing combination in the message, since all of them run in one
                    // test.
                    const QString variant =
                        theme.name + (dark ? QStringLiteral(" dark") : QStringLiteral(" light")) +
                        (checked ? QStringLiteral(" on") : QStringLiteral(" off"));
                    // The thumb is measured against the colour the track shows in this state.
                    const double thumbRatio = contrast(thumbColor, trackColor);
                    QVERIFY2(thumbRatio >= 3.0,
                             qPrintable(QStringLiteral("%1: thumb %2 on %3 is %4:1")
                                            .arg(variant, thumbColor.name(), trackColor.name())
                                            .arg(thumbRatio, 0, 'f', 2)));
                    // The track is measured against the blended row, not the bare background, as
                    // that is what surrounds it.
                    const double trackRatio = contrast(trackColor, row);
                    QVERIFY2(trackRatio >= 3.0,
                             qPrintable(QStringLiteral("%1: track %2 on row %3 is %4:1")
                                            .arg(variant, trackColor.name(), row.name())
                                            .arg(trackRatio, 0, 'f', 2)));
                }
            }
        }
    }
};

// The application object is created before the test class, which the engine member and the font
// lookups need.
QTEST_MAIN(TestWidgetStyles)
#include "test_widget_styles.moc"
