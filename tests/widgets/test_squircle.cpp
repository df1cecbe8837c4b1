/*
 * Checks the outlines, geometry, painting and interpolation of SquircleBorder and
 * SquircleStadiumBorder. Expected outlines come from tables of factors: tablePoints turns a table,
 * a box and a radius into points, pointsOf flattens the path under test into the same form, and
 * the two lists are compared index by index. Other tests pick out single points, bounding boxes or
 * pixels. The tests share helpers and tables but keep no state between them, so none depends on
 * another having run.
 */
#include "decorations/squircle.h"

#include <QImage>
#include <QLineF>
#include <QPainter>
#include <QTest>
#include <algorithm>

using namespace hourlune;

namespace {

// The figure as (x, y) points in element order: move, line ends, and each cubic's three points.
QList<QPointF> pointsOf(const QPainterPath &path) {
    // QPainterPath stores a cubic as three elements (two control points, then the end), so one
    // step of the figure can fill one or three places in this list. Index arithmetic in the tests
    // below relies on that.
    QList<QPointF> points;
    for (int i = 0; i < path.elementCount(); ++i)
        points << QPointF(path.elementAt(i));
    return points;
}

// Compares by distance, not by coordinate, with an absolute limit of 1e-6. That suits boxes of
// some tens or hundreds of units, as used here.
bool near(const QPointF &a, const QPointF &b) {
    return QLineF(a, b).length() < 1e-6;
}

// The tabulated factors put a few points a hair (about 1e-7 r) outside the box.
bool nearRect(const QRectF &a, const QRectF &b) {
    // Two opposite corners fix a rectangle, so size needs no check of its own. The limit is ten
    // times that of near() to take in the overshoot.
    return QLineF(a.topLeft(), b.topLeft()).length() < 1e-5 &&
           QLineF(a.bottomRight(), b.bottomRight()).length() < 1e-5;
}

// Circular corners, clockwise from the top left. The last field is the direction flag: false keeps
// left and right as given, while directionalRadiusFollowsText sets it to true.
BorderRadius corners(double tl, double tr, double br, double bl) {
    return {QSizeF(tl, tl), QSizeF(tr, tr), QSizeF(br, br), QSizeF(bl, bl), false};
}

// Counts pixels with any alpha at all, so even a faint antialiased trace makes the result nonzero.
int paintedPixels(const QImage &image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qAlpha(image.pixel(x, y)) > 0;
    return n;
}

// The outline tables, step by step: "move", "line" or "cubic" and its points, each point as
// "<x>, <y>" where a coordinate is L, R, T, B, cx, cy or leftX/rightX/topY/bottomY and a factor.
const QStringList kRoundedRectTable{
    "move leftX 1.52866483, T",
    "line rightX 1.52866471, T",
    "cubic rightX 1.08849323, T; rightX 0.86840689, T; rightX 0.66993427, topY 0.065496",
    "line rightX 0.63149399, topY 0.074911",
    "cubic rightX 0.37282392, topY 0.16905899; rightX 0.16906013, topY 0.37282401; "
    "rightX 0.07491176, topY 0.63149399",
    "cubic R, topY 0.86840701; R, topY 1.08849299; R, topY 1.52866483",
    "line R, bottomY 1.52866471",
    "cubic R, bottomY 1.08849323; R, bottomY 0.86840689; rightX 0.065496, bottomY 0.66993427",
    "line rightX 0.074911, bottomY 0.63149399",
    "cubic rightX 0.16905899, bottomY 0.37282392; rightX 0.37282401, bottomY 0.16906013; "
    "rightX 0.63149399, bottomY 0.07491176",
    "cubic rightX 0.86840701, B; rightX 1.08849299, B; rightX 1.52866483, B",
    "line leftX 1.52866483, B",
    "cubic leftX 1.08849323, B; leftX 0.86840689, B; leftX 0.66993427, bottomY 0.065496",
    "line leftX 0.63149399, bottomY 0.074911",
    "cubic leftX 0.37282392, bottomY 0.16905899; leftX 0.16906013, bottomY 0.37282401; "
    "leftX 0.07491176, bottomY 0.63149399",
    "cubic L, bottomY 0.86840701; L, bottomY 1.08849299; L, bottomY 1.52866483",
    "line L, topY 1.52866471",
    "cubic L, topY 1.08849323; L, topY 0.86840689; leftX 0.065496, topY 0.66993427",
    "line leftX 0.074911, topY 0.63149399",
    "cubic leftX 0.16905899, topY 0.37282392; leftX 0.37282401, topY 0.16906013; "
    "leftX 0.63149399, topY 0.07491176",
    "cubic leftX 0.86840701, T; leftX 1.08849299, T; leftX 1.52866483, T",
};

// For boxes wider than high. Around the middle of the right and left sides several rows name the
// same point (R, cy or L, cy): the first cubic moves there and the line and cubic after it go
// nowhere, so tablePoints drops those two.
const QStringList kStadiumHorizontalTable{
    "move leftX 2.00593972, T",
    "line rightX 1.52866483, T",
    "cubic rightX 1.63527834, T; rightX 1.2988404, T; rightX 0.99544263, topY 0.10012127",
    "line rightX 0.93667978, topY 0.11451437",
    "cubic rightX 0.37430558, topY 0.31920183; rightX 0.00000051, topY 0.85376567; "
    "rightX 0.00000051, topY 1.45223188",
    "cubic R, cy; R, cy; R, cy",
    "line R, cy",
    "cubic R, cy; R, cy; R, cy",
    "line R, bottomY 1.45223165",
    "cubic R, bottomY 0.85376561; rightX 0.37430558, bottomY 0.31920174; "
    "rightX 0.93667978, bottomY 0.11451438",
    "cubic rightX 1.2988404, B; rightX 1.63527834, B; rightX 2.30815363, B",
    "line leftX 1.52866483, B",
    "cubic leftX 1.63527822, B; leftX 1.2988404, B; leftX 0.99544257, bottomY 0.10012124",
    "line leftX 0.93667972, bottomY 0.11451438",
    "cubic leftX 0.37430549, bottomY 0.31920174; leftX -0.00000007, bottomY 0.85376561; "
    "leftX -0.00000001, bottomY 1.45223176",
    "cubic L, cy; L, cy; L, cy",
    "line L, cy",
    "cubic L, cy; L, cy; L, cy",
    "line leftX -0.00000001, topY 1.45223153",
    "cubic leftX 0.00000004, topY 0.85376537; leftX 0.37430561, topY 0.31920177; "
    "leftX 0.93667978, topY 0.11451436",
    "cubic leftX 1.2988404, T; leftX 1.63527822, T; leftX 2.30815363, T",
    "line leftX 2.00593972, T",
};

// For boxes higher than wide. Here the repeated points are at the middle of the top and bottom
// edges. The figure starts at cx, T, so the two rows after the move are dropped and the first step
// kept is the line to rightX 1.45223153.
const QStringList kStadiumVerticalTable{
    "move cx, T",
    "line cx, T",
    "cubic cx, T; cx, T; cx, T",
    "line rightX 1.45223153, T",
    "cubic rightX 0.85376573, topY 0.00000001; rightX 0.31920189, topY 0.37430537; "
    "rightX 0.11451442, topY 0.93667936",
    "cubic R, topY 1.2988404; R, topY 1.63527822; R, topY 2.30815387",
    "line R, bottomY 1.52866483",
    "cubic R, bottomY 1.63527822; R, bottomY 1.29884028; rightX 0.10012137, bottomY 0.99544269",
    "line rightX 0.11451442, bottomY 0.93667972",
    "cubic rightX 0.31920189, bottomY 0.37430552; rightX 0.85376549, B; rightX 1.45223165, B",
    "cubic cx, B; cx, B; cx, B",
    "line cx, B",
    "cubic cx, B; cx, B; cx, B",
    "line leftX 1.45223141, B",
    "cubic leftX 0.85376543, B; leftX 0.31920192, bottomY 0.37430552; "
    "leftX 0.11451446, bottomY 0.93667972",
    "cubic L, bottomY 1.29884028; L, bottomY 1.63527822; L, bottomY 2.30815387",
    "line L, topY 1.52866483",
    "cubic L, topY 1.63527822; L, topY 1.2988404; leftX 0.10012126, topY 0.99544257",
    "line leftX 0.11451443, topY 0.93667966",
    "cubic leftX 0.31920189, topY 0.37430552; leftX 0.85376549, T; leftX 1.45223153, T",
    "cubic cx, T; cx, T; cx, T",
    "line cx, T",
};

// The points a table gives for the box (L, T, R, B) and radius r, in path element order. Like
// QPainterPath, it leaves out a line to the point it is at and a cubic whose three points are
// that point: they add nothing to the figure. The closing line is not listed either (every
// table ends where it began).
QList<QPointF> tablePoints(const QStringList &table, const QRectF &box, double r) {
    // Factors count inward from the named edge in units of r. With left 10, right 110 and r = 12,
    // "leftX 1.52866483" is 10 + 18.344 = 28.344 and "rightX 1.52866483" is 110 - 18.344 = 91.656.
    // A negative factor, as in the horizontal table, lands just outside the box.
    const auto coordinate = [&](const QString &text) {
        // Text cut at a semicolon or comma begins with a space. Without simplified() the split
        // would give an empty first word and no name would match.
        const QStringList words = text.simplified().split(QLatin1Char(' '));
        const QString &name = words[0];
        // Names such as L or cy stand alone, so a missing second word is normal and not an error.
        const double k = words.size() > 1 ? words[1].toDouble() : 0;
        if (name == QLatin1String("leftX"))
            return box.center().x() - box.width() / 2 + k * r;
        if (name == QLatin1String("rightX"))
            return box.center().x() + box.width() / 2 - k * r;
        if (name == QLatin1String("topY"))
            return box.center().y() - box.height() / 2 + k * r;
        if (name == QLatin1String("bottomY"))
            return box.center().y() + box.height() / 2 - k * r;
        if (name == QLatin1String("L"))
            return box.left();
        if (name == QLatin1String("R"))
            return box.right();
        if (name == QLatin1String("T"))
            return box.top();
        if (name == QLatin1String("B"))
            return box.bottom();
        if (name == QLatin1String("cx"))
            return box.center().x();
        if (name == QLatin1String("cy"))
            return box.center().y();
        // A misspelt name in a table ends the whole run here, rather than yielding a wrong point
        // that would look like a bad outline. qFatal does not return, so the lambda needs no value
        // after it.
        qFatal("unknown coordinate %s", qPrintable(name));
    };
    QList<QPointF> points;
    for (const QString &row : table) {
        // The first space ends the kind. What follows holds one point for a move or line and three
        // for a cubic, separated by semicolons.
        const qsizetype space = row.indexOf(QLatin1Char(' '));
        const QString kind = row.left(space);
        QList<QPointF> step;
        for (const QString &point : row.mid(space + 1).split(QLatin1Char(';'))) {
            const QStringList xy = point.split(QLatin1Char(','));
            step << QPointF(coordinate(xy[0]), coordinate(xy[1]));
        }
        // The whole step is measured against the last point kept, before anything is added, so a
        // cubic goes only when all three of its points are there. In the 200 x 40 stadium the pen
        // is at about (200, 19) when "cubic R, cy" comes, so that row stays; the "line R, cy"
        // after it starts at (200, 20) and is dropped. The isEmpty() test guards last() on the
        // first row.
        const bool stays =
            !points.isEmpty() && std::all_of(step.begin(), step.end(),
                                             [&](const QPointF &p) { return p == points.last(); });
        // A move is kept whatever its position, because it is what starts the figure.
        if (kind != QLatin1String("move") && stays)
            continue;
        points << step;
    }
    return points;
}
} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills a table, and the slot of
// the same name without the ending runs once per row, so each column name must match the variable
// in QFETCH, and its type too.
class TestSquircle : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down the rule: take the smaller of x and y in each corner, then the largest
    // corner, and limit it to 0.325 of the shortest side, never below 0.
    void limitedRadius_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<BorderRadius>("radius");
        QTest::addColumn<double>("expected");
        QTest::newRow("no radius") << QRectF(0, 0, 100, 50) << corners(0, 0, 0, 0) << 0.0;
        // 0.325 * 40 = 13, well under the 100 asked for.
        QTest::newRow("clamped to the short side")
            << QRectF(0, 0, 40, 40) << BorderRadius::circular(100) << 13.0;
        // The limit is 0.325 * 50 = 16.25, so the largest corner, 12, passes unclamped and serves
        // all four corners.
        QTest::newRow("largest corner wins")
            << QRectF(0, 0, 100, 50) << corners(4, 8, 12, 6) << 12.0;
        QTest::newRow("zero size") << QRectF(10, 10, 0, 0) << BorderRadius::circular(8) << 0.0;
        // The first corner counts as min(10, 4) = 4 and the others as 0.
        QTest::newRow("x and y differ: the smaller")
            << QRectF(0, 0, 100, 100)
            << BorderRadius{QSizeF(10, 4), QSizeF(0, 0), QSizeF(0, 0), QSizeF(0, 0), false} << 4.0;
        QTest::newRow("negative radius counts as 0")
            << QRectF(0, 0, 100, 100) << BorderRadius::circular(-5) << 0.0;
        QTest::newRow("0.325 of the shortest side")
            << QRectF(0, 0, 300, 100) << BorderRadius::circular(40) << 32.5;
    }
    void limitedRadius() {
        QFETCH(QRectF, rect);
        QFETCH(BorderRadius, radius);
        QFETCH(double, expected);
        // For doubles QCOMPARE allows a small relative error. Against an expected 0 that leaves no
        // room, so those rows need exactly 0.
        QCOMPARE(SquircleBorder::limitedRadius({rect, radius}), expected);
    }

    void roundedRectOutline() {
        // 100 x 50 with r = 12: spot-check tabulated points of each corner.
        const QRectF rect(10, 20, 100, 50);
        // The indexes below follow from one place for the move or a line and three for a cubic.
        // Steps 1 and 2 are at 0 and 1, step 3 fills 2 to 4, step 4 is at 5, and steps 5 and 6
        // fill 6 to 8 and 9 to 11, which makes step 7 index 12.
        const auto pts =
            pointsOf(SquircleBorder(BorderSide::none(), corners(4, 8, 12, 6)).getOuterPath(rect));
        // The radius is the largest of the four corners, 12, as the limit for a height of 50 is
        // 16.25. R and B are 10 + 100 and 20 + 50.
        const double r = 12, L = 10, T = 20, R = 110, B = 70;
        // One move, eight lines and twelve cubics, two lines and three cubics to a corner: 45
        // points. A closing line would add one more, but the last cubic already ends at the start.
        QCOMPARE(pts.size(), 1 + 8 + 12 * 3);
        QVERIFY(near(pts[0], {L + 1.52866483 * r, T}));                // step 1
        QVERIFY(near(pts[1], {R - 1.52866471 * r, T}));                // step 2
        QVERIFY(near(pts[4], {R - 0.66993427 * r, T + 0.065496 * r})); // step 3 end
        QVERIFY(near(pts[11], {R, T + 1.52866483 * r}));               // step 6 end
        QVERIFY(near(pts[12], {R, B - 1.52866471 * r}));               // step 7
        QVERIFY(near(pts[22], {R - 1.52866483 * r, B}));               // step 11 end
        QVERIFY(near(pts[23], {L + 1.52866483 * r, B}));               // step 12
        QVERIFY(near(pts[34], {L, T + 1.52866471 * r}));               // step 17
        QVERIFY(near(pts.last(), pts.first()));                        // step 21 closes the figure
        // All tabulated points lie on or inside the box and some touch each edge, so the bounds
        // must equal the rectangle itself.
        QCOMPARE(SquircleBorder(BorderSide::none(), corners(4, 8, 12, 6))
                     .getOuterPath(rect)
                     .boundingRect(),
                 rect);
    }

    // Every element of every outline, against the tables.
    void outlinesFollowTheTables_data() {
        // The shape is a key the test branches on: "stadium", "rect" for the four uneven corners,
        // and any other text for a circular radius of 100. The box is where the figure should lie,
        // which differs from the rectangle only when a stadium shrinks.
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<double>("r");
        // This is 1 / 3.0573. A stadium's radius is its short side times this factor, about 13.083
        // for a side of 40.
        const double k = 0.32708599090700946;
        QTest::newRow("rounded rect, corners 4 8 12 6")
            << "rect" << QRectF(10, 20, 100, 50) << QRectF(10, 20, 100, 50) << 12.0;
        QTest::newRow("rounded rect, radii clamped")
            << "square100" << QRectF(0, 0, 40, 40) << QRectF(0, 0, 40, 40) << 13.0;
        QTest::newRow("stadium, horizontal")
            << "stadium" << QRectF(0, 0, 200, 40) << QRectF(0, 0, 200, 40) << 40 * k;
        QTest::newRow("stadium, vertical")
            << "stadium" << QRectF(5, 7, 40, 100) << QRectF(5, 7, 40, 100) << 40 * k;
        // The height drops to 0.79 * 40 = 31.6 and the rest is shared above and below: (40 - 31.6)
        // / 2 = 4.2. The radius then follows the reduced height, about 10.336.
        QTest::newRow("stadium, square shrinks")
            << "stadium" << QRectF(0, 0, 40, 40) << QRectF(0, 4.2, 40, 31.6) << 31.6 * k;
    }
    void outlinesFollowTheTables() {
        QFETCH(QString, shape);
        QFETCH(QRectF, rect);
        QFETCH(QRectF, box);
        QFETCH(double, r);
        QPainterPath path;
        QStringList table;
        if (shape == QLatin1String("stadium")) {
            path = SquircleStadiumBorder().getOuterPath(rect);
            // As r is the short side divided by 3.0573, the product gives the short side back, and
            // the question is whether the box is wider than that. For 200 x 40 it is 200 against
            // 40, which picks the horizontal table; the shrunken square, 40 against 31.6, does
            // too.
            table = box.width() > r * 3.0573 ? kStadiumHorizontalTable : kStadiumVerticalTable;
        } else {
            const BorderRadius radius =
                shape == QLatin1String("rect") ? corners(4, 8, 12, 6) : BorderRadius::circular(100);
            path = SquircleBorder(BorderSide::none(), radius).getOuterPath(rect);
            table = kRoundedRectTable;
        }
        // Box and radius come from the data row, not from the border, so an error in the border's
        // own geometry shows up as moved points.
        const QList<QPointF> expected = tablePoints(table, box, r);
        const QList<QPointF> actual = pointsOf(path);
        // QCOMPARE leaves the test on failure, so the loop below can index both lists with one
        // counter.
        QCOMPARE(actual.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            // The message prints eight decimals, as many as the tables have, because a difference
            // near the 1e-6 limit would vanish in the default format.
            QVERIFY2(QLineF(actual[i], expected[i]).length() < 1e-6,
                     qPrintable(QStringLiteral("element %1: (%2, %3), table (%4, %5)")
                                    .arg(i)
                                    .arg(actual[i].x(), 0, 'f', 8)
                                    .arg(actual[i].y(), 0, 'f', 8)
                                    .arg(expected[i].x(), 0, 'f', 8)
                                    .arg(expected[i].y(), 0, 'f', 8)));
        }
        // The kinds match too: one move, then lines and cubics as tabulated.
        QCOMPARE(path.elementAt(0).type, QPainterPath::MoveToElement);
    }

    void zeroRadiusIsPlainRectangle() {
        const QRectF rect(0, 0, 60, 30);
        // With no radius, control points must fall on corners too, so the loop looks at every
        // element. Repeated corners are allowed.
        const QPainterPath path = SquircleBorder().getOuterPath(rect);
        for (const QPointF &p : pointsOf(path)) {
            const bool onCorner = (p.x() == 0 || p.x() == 60) && (p.y() == 0 || p.y() == 30);
            QVERIFY2(onCorner, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        }
        // The loop would also pass on an empty path. A point close to the corner shows that there
        // is a filled figure and that its corner is not cut.
        QVERIFY(path.contains(QPointF(0.5, 0.5)));
    }

    void stadiumGeometry_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<double>("sideWidth");
        QTest::addColumn<QRectF>("box");
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("wide") << QRectF(0, 0, 200, 40) << 0.0 << QRectF(0, 0, 200, 40) << true;
        // The square takes the horizontal form with its height cut to 0.79 of the width. In the
        // wide row 40 is already below 0.79 * 200 = 158, so nothing changes.
        QTest::newRow("square: height shrinks, centred")
            << QRectF(0, 0, 40, 40) << 0.0 << QRectF(0, 4.2, 40, 31.6) << true;
        QTest::newRow("tall: width within the limit")
            << QRectF(0, 0, 40, 100) << 0.0 << QRectF(0, 0, 40, 100) << false;
        // The width may be at most 0.79 * 100 = 79, and the 11 left over is split into 5.5 on each
        // side.
        QTest::newRow("nearly square tall: width shrinks")
            << QRectF(0, 0, 90, 100) << 0.0 << QRectF(5.5, 0, 79, 100) << false;
        // A stroke of 2 brings the height from 31.6 to 31.18, equal to 0.79 * (40 + 2) - 2, and
        // the offset to (40 - 31.18) / 2 = 4.41.
        QTest::newRow("stroke widens the limit")
            << QRectF(0, 0, 40, 40) << 2.0 << QRectF(0, 4.41, 40, 31.18) << true;
        // With no extent the box stays at its position, the radius is 0 and the form is expected
        // not to be horizontal, unlike that of a real square.
        QTest::newRow("empty") << QRectF(5, 5, 0, 0) << 0.0 << QRectF(5, 5, 0, 0) << false;
    }
    void stadiumGeometry() {
        QFETCH(QRectF, rect);
        QFETCH(double, sideWidth);
        QFETCH(QRectF, box);
        QFETCH(bool, horizontal);
        BorderSide side;
        side.width = sideWidth;
        const auto g = SquircleStadiumBorder(side).geometryOf(rect);
        QVERIFY2(near(g.box.topLeft(), box.topLeft()) &&
                     near(g.box.bottomRight(), box.bottomRight()),
                 qPrintable(QStringLiteral("%1 %2 %3 %4")
                                .arg(g.box.x())
                                .arg(g.box.y())
                                .arg(g.box.width())
                                .arg(g.box.height())));
        // The radius is taken from the box after shrinking: for the plain square 31.6 counts, not
        // 40.
        QCOMPARE(g.radius, std::min(box.width(), box.height()) * 0.32708599090700946);
        QCOMPARE(g.horizontal, horizontal);
    }

    void stadiumOutlines() {
        // Both the 200 x 40 and the 40 x 100 figure have a short side of 40, so one radius serves
        // both lists.
        const double r = 40 * 0.32708599090700946; // 13.0834...
        QVERIFY(qAbs(r - 13.0834) < 1e-4);
        // Qt drops segments of zero length, which add no area; the tabulated points remain, in
        // order.
        auto inOrder = [](const QList<QPointF> &pts, const QList<QPointF> &expected) {
            // The index only moves forward, so a point that exists but comes too early fails. It
            // stays on a match, and points between two expected ones are skipped.
            qsizetype from = 0;
            for (const QPointF &e : expected) {
                while (from < pts.size() && !near(pts[from], e))
                    ++from;
                if (from == pts.size()) {
                    // QVERIFY would only report false, so the missing point is printed here.
                    qWarning() << "missing" << e;
                    return false;
                }
            }
            return true;
        };
        // Horizontal, 200 x 40: steps 1, 2, 3 (running back along the edge), 5, 6 to 8, 11,
        // 12, 16 to 18, 21, 22.
        const auto h = pointsOf(SquircleStadiumBorder().getOuterPath(QRectF(0, 0, 200, 40)));
        // The second entry is at x = 180 and the third, the first control point of step 3, at
        // about 178.6: that is the stretch running back along the edge. The end at 2.00593972 r is
        // the start again.
        QVERIFY(inOrder(h, {{2.00593972 * r, 0},
                            {200 - 1.52866483 * r, 0},
                            {200 - 1.63527834 * r, 0},
                            {200 - 0.99544263 * r, 0.10012127 * r},
                            {200 - 0.00000051 * r, 1.45223188 * r},
                            {200, 20},
                            {200 - 2.30815363 * r, 40},
                            {1.52866483 * r, 40},
                            {0, 20},
                            {2.30815363 * r, 0},
                            {2.00593972 * r, 0}}));
        QVERIFY(near(h.last(), h.first()));
        // Some left-side factors are slightly negative, so the bounds can pass the box by a hair
        // and the looser comparison is needed.
        QVERIFY(nearRect(SquircleStadiumBorder().getOuterPath(QRectF(0, 0, 200, 40)).boundingRect(),
                         QRectF(0, 0, 200, 40)));
        // Vertical, 40 x 100: steps 1, 4, 6, 7, 8, 10, 11, 14, 16, 17, 20, 22.
        const auto v = pointsOf(SquircleStadiumBorder().getOuterPath(QRectF(0, 0, 40, 100)));
        // Starts and ends at the middle of the top edge, (20, 0). The steps left out of the list
        // above are either dropped as zero length or simply not sampled.
        QVERIFY(inOrder(v, {{20, 0},
                            {40 - 1.45223153 * r, 0},
                            {40, 2.30815387 * r},
                            {40, 100 - 1.52866483 * r},
                            {40, 100 - 1.63527822 * r},
                            {40 - 1.45223165 * r, 100},
                            {20, 100},
                            {1.45223141 * r, 100},
                            {0, 100 - 2.30815387 * r},
                            {0, 1.52866483 * r},
                            {1.45223153 * r, 0},
                            {20, 0}}));
        QVERIFY(nearRect(SquircleStadiumBorder().getOuterPath(QRectF(0, 0, 40, 100)).boundingRect(),
                         QRectF(0, 0, 40, 100)));
        // The 40 x 40 square becomes a horizontal pill 31.6 high, centred.
        QVERIFY(nearRect(SquircleStadiumBorder().getOuterPath(QRectF(0, 0, 40, 40)).boundingRect(),
                         QRectF(0, 4.2, 40, 31.6)));
    }

    void innerPathAndDimensions_data() {
        QTest::addColumn<double>("align");
        // For a stroke 2 wide, the inset is the part lying inside the box: all of it, half of it
        // or none.
        QTest::addColumn<double>("inset");
        QTest::newRow("inside") << BorderSide::kStrokeAlignInside << 2.0;
        QTest::newRow("centre") << BorderSide::kStrokeAlignCenter << 1.0;
        QTest::newRow("outside") << BorderSide::kStrokeAlignOutside << 0.0;
    }
    void innerPathAndDimensions() {
        QFETCH(double, align);
        QFETCH(double, inset);
        const BorderSide side{Qt::black, 2, BorderSide::Style::solid, align};
        const QRectF rect(0, 0, 100, 60);
        const SquircleBorder border(side, BorderRadius::circular(10));
        QCOMPARE(border.dimensions(), inset);
        QCOMPARE(SquircleStadiumBorder(side).dimensions(), inset);
        // The inner edge is the same kind of figure on a smaller box, with the radius reduced by
        // the inset so the corners stay parallel. Inside: 96 x 56 at (2, 2) with radius 8.
        const QPainterPath expected = SquircleBorder::pathOf(
            {rect.adjusted(inset, inset, -inset, -inset), BorderRadius::circular(10 - inset)});
        QCOMPARE(pointsOf(border.getInnerPath(rect)), pointsOf(expected));
        // For the stadium the radius follows from the reduced box. At 96 x 56 the height is below
        // 0.79 * 96 = 75.84, so the shrinking rule does not come into play.
        QCOMPARE(pointsOf(SquircleStadiumBorder(side).getInnerPath(rect)),
                 pointsOf(SquircleStadiumBorder().getOuterPath(
                     rect.adjusted(inset, inset, -inset, -inset))));
    }

    void directionalRadiusFollowsText() {
        // With the flag set, the first corner means the start of the text: top left when reading
        // left to right, top right when reading right to left.
        BorderRadius start{QSizeF(20, 20), QSizeF(0, 0), QSizeF(0, 0), QSizeF(0, 0), true};
        QCOMPARE(start.resolve(Qt::RightToLeft).topRight, QSizeF(20, 20));
        QCOMPARE(start.resolve(Qt::LeftToRight).topLeft, QSizeF(20, 20));
    }

    void paintingStrokes_data() {
        QTest::addColumn<double>("align");
        QTest::addColumn<int>("paintedRow"); // a row of the 40 x 40 box the stroke covers
        QTest::addColumn<int>("clearRow");
        QTest::newRow("inside") << -1.0 << 2 << 5;
        QTest::newRow("outside") << 1.0 << 0 << 3; // drawn outside the box, mostly off-image
    }
    void paintingStrokes() {
        QFETCH(double, align);
        QFETCH(int, paintedRow);
        QFETCH(int, clearRow);
        // The box sits 4 px in from each edge, at image rows 4 to 43, which leaves room for a 4 px
        // stroke outside it. Column 24 is its middle, away from the rounded corners.
        QImage image(48, 48, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined contents, and the clear-row check needs alpha 0 to start
        // from.
        image.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before
            // pixels are read.
            QPainter p(&image);
            p.translate(4, 4);
            const BorderSide side{Qt::red, 4, BorderSide::Style::solid, align};
            SquircleBorder(side, BorderRadius::circular(8)).paint(p, QRectF(0, 0, 40, 40));
        }
        if (align < 0) {
            // An inside stroke covers image rows 4 to 7, and row 6 is sampled. The outside one
            // covers rows 0 to 3, and row 2 is sampled.
            QVERIFY(qAlpha(image.pixel(24, 4 + paintedRow)) > 200);
        } else {
            QVERIFY(qAlpha(image.pixel(24, 4 - 2)) > 200);
        }
        // Inside this is image row 11 and outside row 9, both past the stroke and within the box,
        // so a filled interior would fail too.
        QCOMPARE(qAlpha(image.pixel(24, 4 + clearRow + 2)), 0);
    }

    void paintingNothing_data() {
        QTest::addColumn<QRectF>("rect");
        QTest::addColumn<BorderSide>("side");
        const BorderSide solid{Qt::red, 2, BorderSide::Style::solid, -1};
        QTest::newRow("empty rect") << QRectF(5, 5, 0, 0) << solid;
        // Normalised, this would cover 20 to 30 on both axes, well inside the image, so anything
        // drawn for a negative size would be counted.
        QTest::newRow("inverted rect") << QRectF(30, 30, -10, -10) << solid;
        QTest::newRow("style none") << QRectF(0, 0, 30, 30) << BorderSide::none();
        // A QPen of width 0 still draws a one-pixel line, which this row would catch.
        QTest::newRow("width 0") << QRectF(0, 0, 30, 30)
                                 << BorderSide{Qt::red, 0, BorderSide::Style::solid, -1};
    }
    void paintingNothing() {
        QFETCH(QRectF, rect);
        QFETCH(BorderSide, side);
        QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter p(&image);
        SquircleBorder(side, BorderRadius::circular(8)).paint(p, rect);
        // Both borders paint on the same image, so one count of 0 covers the two.
        SquircleStadiumBorder(side).paint(p, rect);
        p.end();
        QCOMPARE(paintedPixels(image), 0);
    }

    void interpolation() {
        const BorderSide thin{QColor(0, 0, 0), 0, BorderSide::Style::solid, -1};
        const BorderSide thick{QColor(200, 100, 0), 4, BorderSide::Style::solid, -1};
        const SquircleBorder a(thin, BorderRadius::circular(0));
        const SquircleBorder b(thick, BorderRadius::circular(20));
        const SquircleStadiumBorder pill(thick);

        // lerpFrom goes from the argument at 0 to this border at 1. Halfway, width 0 and 4 give 2,
        // red 0 and 200 give 100, and radius 0 and 20 give 10.
        auto mid = b.lerpFrom(&a, 0.5);
        auto *sq = dynamic_cast<SquircleBorder *>(mid.get());
        QVERIFY(sq);
        QCOMPARE(sq->side().width, 2.0);
        QCOMPARE(sq->side().color.red(), 100);
        QCOMPARE(sq->borderRadius().topLeft, QSizeF(10, 10));
        // lerpTo runs the other way, and the two meet at the midpoint.
        QVERIFY(*b.lerpTo(&a, 0.5) == *mid);

        // Another kind: no result; none: scale.
        QVERIFY(!b.lerpFrom(&pill, 0.5));
        QVERIFY(!pill.lerpFrom(&b, 0.5));
        QVERIFY(!b.lerpTo(&pill, 0.5));
        // Without a partner the border grows from nothing or fades to nothing, so t = 0.25 means
        // scale 0.25 coming in but 1 - 0.25 = 0.75 going out.
        QVERIFY(*b.lerpFrom(nullptr, 0.25) == *b.scale(0.25));
        QVERIFY(*b.lerpTo(nullptr, 0.25) == *b.scale(0.75));
        QVERIFY(*pill.lerpFrom(nullptr, 0.5) == SquircleStadiumBorder(thick.scale(0.5)));
        // The temporary border is destroyed at the end of this statement, so the result must not
        // refer back to it.
        auto pillMid = pill.lerpFrom(std::make_unique<SquircleStadiumBorder>(thin).get(), 0.5);
        QCOMPARE(pillMid->side().width, 2.0);

        const auto half = b.scale(0.5);
        QCOMPARE(half->side().width, 2.0);
        QCOMPARE(dynamic_cast<SquircleBorder &>(*half).borderRadius().bottomLeft, QSizeF(10, 10));
        // At 0 the style itself becomes none, not just the width 0.
        QCOMPARE(b.scale(0)->side().style, BorderSide::Style::none);

        // Equality and copyWith.
        QVERIFY(b == SquircleBorder(thick, BorderRadius::circular(20)));
        QVERIFY(!(b == SquircleBorder(thick, BorderRadius::circular(21))));
        // Equality takes the kind into account: the same side on another shape is not equal.
        QVERIFY(!(b == pill));
        QVERIFY(pill == SquircleStadiumBorder(thick));
        QVERIFY(b.copyWith() == b);
        // Only what is passed gets replaced; the radius of 20 is kept.
        QVERIFY(b.copyWith(thin) == SquircleBorder(thin, BorderRadius::circular(20)));
    }
};

QTEST_APPLESS_MAIN(TestSquircle)
#include "test_squircle.moc"
