// Every text and control colour of every built-in variant against every surface it is drawn
// on, computed from the theme table: WCAG 2.1 AA, text 4.5:1 and controls 3:1. A surface is
// the opaque background, or the see-through one over a black and over a white desktop; rows
// and cards lay a 10 % foreground over it, secondary buttons a 10 % primary, destructive ones
// a 10 % danger.
#include "features/theme/domain/hourlune_theme.h"

#include <QtTest>
#include <cmath>

using namespace hourlune;

namespace {

struct Rgb {
    double r, g, b;
};

Rgb rgb(const QColor &c) {
    return {c.redF(), c.greenF(), c.blueF()};
}

// `top` at opacity `alpha` over `below`, in sRGB as the renderer blends.
Rgb over(const Rgb &top, double alpha, const Rgb &below) {
    return {top.r * alpha + below.r * (1 - alpha), top.g * alpha + below.g * (1 - alpha),
            top.b * alpha + below.b * (1 - alpha)};
}

double luminance(const Rgb &c) {
    const auto lin = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * lin(c.r) + 0.7152 * lin(c.g) + 0.0722 * lin(c.b);
}

double contrast(const Rgb &a, const Rgb &b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

constexpr double kText = 4.5;
constexpr double kControl = 3.0;

struct Pair {
    QString what;
    double ratio;
    double needed;
};

// Every pair of one variant.
QList<Pair> pairsOf(const AppThemeData &t) {
    const Rgb fg = rgb(t.foreground), bg = rgb(t.background), primary = rgb(t.primary),
              danger = rgb(t.danger), secondary = rgb(t.secondary);
    const Rgb white{1, 1, 1}, black{0, 0, 0};
    QList<Pair> pairs;
    const auto add = [&](const QString &what, const Rgb &a, const Rgb &b, double needed) {
        pairs.append({what, contrast(a, b), needed});
    };
    const QList<QPair<QString, Rgb>> bases{
        {QStringLiteral("opaque"), bg},
        {QStringLiteral("see-through over black"), over(bg, t.backgroundOpacity, black)},
        {QStringLiteral("see-through over white"), over(bg, t.backgroundOpacity, white)},
    };
    for (const auto &[baseName, base] : bases) {
        const Rgb row = over(fg, 0.1, base);
        const Rgb tint = over(primary, 0.1, base);
        const Rgb dangerTint = over(danger, 0.1, base);
        const QList<QPair<QString, Rgb>> surfaces{
            {QStringLiteral("background"), base},
            {QStringLiteral("row"), row},
            {QStringLiteral("primary tint"), tint},
        };
        for (const auto &[surfaceName, surface] : surfaces) {
            const QString on = QStringLiteral(" on %1 (%2)").arg(surfaceName, baseName);
            add(QStringLiteral("text") + on, fg, surface, kText);
            add(QStringLiteral("secondary text") + on, secondary, surface, kText);
            add(QStringLiteral("primary text") + on, primary, surface, kText);
        }
        for (const auto &[surfaceName, surface] :
             QList<QPair<QString, Rgb>>{{QStringLiteral("background"), base},
                                        {QStringLiteral("row"), row},
                                        {QStringLiteral("danger tint"), dangerTint}}) {
            add(QStringLiteral("danger text on %1 (%2)").arg(surfaceName, baseName), danger,
                surface, kText);
        }
        // Switch tracks against their row, focus ring against the page.
        add(QStringLiteral("off track on row (%1)").arg(baseName), secondary, row, kControl);
        add(QStringLiteral("on track on row (%1)").arg(baseName), primary, row, kControl);
        add(QStringLiteral("focus ring (%1)").arg(baseName), primary, base, kControl);
    }
    // Labels and icons on filled primary and danger surfaces.
    add(QStringLiteral("background on primary fill"), bg, primary, kText);
    add(QStringLiteral("background on danger fill"), bg, danger, kText);
    add(QStringLiteral("unselected tab icon"), over(bg, t.inactiveOpacity, primary), primary,
        kControl);
    // The switch thumb is white or the background, whichever stands out more from its track.
    for (const auto &[trackName, track] : QList<QPair<QString, Rgb>>{
             {QStringLiteral("off"), secondary}, {QStringLiteral("on"), primary}}) {
        add(QStringLiteral("thumb on %1 track").arg(trackName), white, track, 0);
        pairs.last().ratio = std::max(contrast(white, track), contrast(bg, track));
        pairs.last().needed = kControl;
    }
    return pairs;
}

} // namespace

class TestContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void everyPairMeetsAA_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("dark");
        for (const HourluneTheme &theme : kCoreThemes()) {
            QTest::addRow("%s dark", qPrintable(theme.id)) << theme.id << true;
            QTest::addRow("%s light", qPrintable(theme.id)) << theme.id << false;
        }
    }
    void everyPairMeetsAA() {
        QFETCH(QString, id);
        QFETCH(bool, dark);
        const HourluneTheme *theme = findCoreTheme(id);
        QVERIFY(theme);
        const AppThemeData &data = theme->variant(dark);
        QVERIFY(data.secondary.isValid());
        QVERIFY(data.backgroundOpacity > 0 && data.backgroundOpacity <= 1);
        QStringList below;
        const QList<Pair> pairs = pairsOf(data);
        QVERIFY(pairs.size() > 40);
        for (const Pair &pair : pairs)
            if (pair.ratio < pair.needed)
                below << QStringLiteral("%1: %2:1 < %3:1")
                             .arg(pair.what)
                             .arg(pair.ratio, 0, 'f', 2)
                             .arg(pair.needed);
        QVERIFY2(below.isEmpty(), qPrintable(below.join(QLatin1Char('\n'))));
    }

    // The measure itself: known ratios.
    void contrastOfKnownPairs() {
        QCOMPARE(qRound(contrast(Rgb{0, 0, 0}, Rgb{1, 1, 1}) * 100), 2100);
        QCOMPARE(qRound(contrast(rgb(QColor(0x767676)), Rgb{1, 1, 1}) * 100), 454);
        // The faint secondary text the table replaced: cream at half opacity on black-ish.
        const Rgb bg = rgb(QColor(0x100F13));
        QVERIFY(contrast(over(rgb(QColor(0xF4EBDF)), 0.5, bg), bg) < 5);
    }

    // Secondary text stays a step below the main text, never above it.
    void secondaryIsNoStrongerThanText() {
        for (const HourluneTheme &theme : kCoreThemes()) {
            for (const bool dark : {true, false}) {
                const AppThemeData &t = theme.variant(dark);
                const Rgb bg = rgb(t.background);
                QVERIFY2(contrast(rgb(t.secondary), bg) <= contrast(rgb(t.foreground), bg) + 1e-9,
                         qPrintable(theme.id));
            }
        }
    }

    // Each theme answers the system appearance: no two variants of a theme are the same.
    void lightAndDarkDiffer() {
        for (const HourluneTheme &theme : kCoreThemes()) {
            QVERIFY2(!(theme.dark == theme.light), qPrintable(theme.id));
            QCOMPARE(theme.dark.brightness, Brightness::dark);
            QCOMPARE(theme.light.brightness, Brightness::light);
            QVERIFY2(luminance(rgb(theme.light.background)) > luminance(rgb(theme.dark.background)),
                     qPrintable(theme.id));
        }
    }
};

QTEST_GUILESS_MAIN(TestContrast)
#include "test_contrast.moc"
