/*
 * Builds, strokes and interpolates the outlines of two shapes with continuous corners. A rectangle
 * is first moved in or out to suit the stroke, then reduced to a centre, a size and a single
 * radius in a Frame, from which the Bezier functions place their points. The rounded rectangle
 * resolves its corner radii for the text direction on the way, while the stadium derives its
 * radius from the box alone. Scaling and interpolation return new shapes and leave their inputs
 * unchanged.
 */
#include "decorations/squircle.h"

#include <QPainter>
#include <QPen>
#include <algorithm>
#include <cmath>

namespace hourlune {

namespace {

double lerpDouble(double a, double b, double t) {
    return a + (b - a) * t;
}

QColor lerpColor(const QColor &a, const QColor &b, double t) {
    return QColor::fromRgbF(
        float(lerpDouble(a.redF(), b.redF(), t)), float(lerpDouble(a.greenF(), b.greenF(), t)),
        float(lerpDouble(a.blueF(), b.blueF(), t)), float(lerpDouble(a.alphaF(), b.alphaF(), t)));
}

QSizeF lerpSize(const QSizeF &a, const QSizeF &b, double t) {
    return {lerpDouble(a.width(), b.width(), t), lerpDouble(a.height(), b.height(), t)};
}

// Each axis stops at zero when shrinking: a radius of 10 with delta -12 becomes 0, not -2.
QSizeF grow(const QSizeF &r, double delta) {
    return {std::max(0.0, r.width() + delta), std::max(0.0, r.height() + delta)};
}

// Corner helpers measured from the centre so that inverted or empty boxes stay consistent.
struct Frame {
    // k counts radii inward from the named edge, and a negative k lands outside it. With cx = 50,
    // w = 100 and r = 10, leftX(1.5) is 15 and rightX(1.5) is 85.
    double cx, cy, w, h, r;
    double leftX(double k) const { return cx - w / 2 + k * r; }
    double rightX(double k) const { return cx + w / 2 - k * r; }
    double topY(double k) const { return cy - h / 2 + k * r; }
    double bottomY(double k) const { return cy + h / 2 - k * r; }
    double L() const { return cx - w / 2; }
    double R() const { return cx + w / 2; }
    double T() const { return cy - h / 2; }
    double B() const { return cy + h / 2; }
};

struct PathBuilder {
    QPainterPath path;
    void move(double x, double y) { path.moveTo(x, y); }
    void line(double x, double y) { path.lineTo(x, y); }
    void cubic(double x1, double y1, double x2, double y2, double x3, double y3) {
        path.cubicTo(x1, y1, x2, y2, x3, y3);
    }
};

// Runs clockwise from the top edge. A corner is a cubic, a short line and two more cubics, and
// takes up about 1.5287 radii of both edges it joins. The radius must therefore stay below about
// 0.327 of the shorter side, or neighbouring corners would overlap; limitedRadius sees to that.
QPainterPath bezierRoundedRect(const Frame &f) {
    const double L = f.L(), T = f.T(), R = f.R(), B = f.B();
    PathBuilder p;
    p.move(f.leftX(1.52866483), T);
    p.line(f.rightX(1.52866471), T);
    p.cubic(f.rightX(1.08849323), T, f.rightX(0.86840689), T, f.rightX(0.66993427),
            f.topY(0.065496));
    p.line(f.rightX(0.63149399), f.topY(0.074911));
    p.cubic(f.rightX(0.37282392), f.topY(0.16905899), f.rightX(0.16906013), f.topY(0.37282401),
            f.rightX(0.07491176), f.topY(0.63149399));
    p.cubic(R, f.topY(0.86840701), R, f.topY(1.08849299), R, f.topY(1.52866483));
    p.line(R, f.bottomY(1.52866471));
    p.cubic(R, f.bottomY(1.08849323), R, f.bottomY(0.86840689), f.rightX(0.065496),
            f.bottomY(0.66993427));
    p.line(f.rightX(0.074911), f.bottomY(0.63149399));
    p.cubic(f.rightX(0.16905899), f.bottomY(0.37282392), f.rightX(0.37282401),
            f.bottomY(0.16906013), f.rightX(0.63149399), f.bottomY(0.07491176));
    p.cubic(f.rightX(0.86840701), B, f.rightX(1.08849299), B, f.rightX(1.52866483), B);
    p.line(f.leftX(1.52866483), B);
    p.cubic(f.leftX(1.08849323), B, f.leftX(0.86840689), B, f.leftX(0.66993427),
            f.bottomY(0.065496));
    p.line(f.leftX(0.63149399), f.bottomY(0.074911));
    p.cubic(f.leftX(0.37282392), f.bottomY(0.16905899), f.leftX(0.16906013), f.bottomY(0.37282401),
            f.leftX(0.07491176), f.bottomY(0.63149399));
    p.cubic(L, f.bottomY(0.86840701), L, f.bottomY(1.08849299), L, f.bottomY(1.52866483));
    p.line(L, f.topY(1.52866471));
    p.cubic(L, f.topY(1.08849323), L, f.topY(0.86840689), f.leftX(0.065496), f.topY(0.66993427));
    p.line(f.leftX(0.074911), f.topY(0.63149399));
    p.cubic(f.leftX(0.16905899), f.topY(0.37282392), f.leftX(0.37282401), f.topY(0.16906013),
            f.leftX(0.63149399), f.topY(0.07491176));
    p.cubic(f.leftX(0.86840701), T, f.leftX(1.08849299), T, f.leftX(1.52866483), T);
    p.path.closeSubpath();
    return p.path;
}

// The stadium figures are drawn exactly as designed, including their zero-length pieces and the
// short runs back along an edge where a corner curve begins.
QPainterPath bezierStadiumHorizontal(const Frame &f) {
    // Expects the radius from geometryOf, for which 1.5287 radii equal half the height. The top
    // line therefore ends half a height before the right edge, and the rounded ends fill the full
    // height.
    const double L = f.L(), T = f.T(), R = f.R(), B = f.B(), cy = f.cy;
    PathBuilder p;
    p.move(f.leftX(2.00593972), T);
    p.line(f.rightX(1.52866483), T);
    p.cubic(f.rightX(1.63527834), T, f.rightX(1.2988404), T, f.rightX(0.99544263),
            f.topY(0.10012127));
    p.line(f.rightX(0.93667978), f.topY(0.11451437));
    p.cubic(f.rightX(0.37430558), f.topY(0.31920183), f.rightX(0.00000051), f.topY(0.85376567),
            f.rightX(0.00000051), f.topY(1.45223188));
    // The curve above stops 1.4522 radii below the top, about 0.475 of the height. For a height of
    // 40 that is 19, so one unit of straight edge remains before the middle at 20.
    p.cubic(R, cy, R, cy, R, cy);
    p.line(R, cy);
    p.cubic(R, cy, R, cy, R, cy);
    p.line(R, f.bottomY(1.45223165));
    p.cubic(R, f.bottomY(0.85376561), f.rightX(0.37430558), f.bottomY(0.31920174),
            f.rightX(0.93667978), f.bottomY(0.11451438));
    p.cubic(f.rightX(1.2988404), B, f.rightX(1.63527834), B, f.rightX(2.30815363), B);
    p.line(f.leftX(1.52866483), B);
    p.cubic(f.leftX(1.63527822), B, f.leftX(1.2988404), B, f.leftX(0.99544257),
            f.bottomY(0.10012124));
    p.line(f.leftX(0.93667972), f.bottomY(0.11451438));
    p.cubic(f.leftX(0.37430549), f.bottomY(0.31920174), f.leftX(-0.00000007), f.bottomY(0.85376561),
            f.leftX(-0.00000001), f.bottomY(1.45223176));
    p.cubic(L, cy, L, cy, L, cy);
    p.line(L, cy);
    p.cubic(L, cy, L, cy, L, cy);
    p.line(f.leftX(-0.00000001), f.topY(1.45223153));
    p.cubic(f.leftX(0.00000004), f.topY(0.85376537), f.leftX(0.37430561), f.topY(0.31920177),
            f.leftX(0.93667978), f.topY(0.11451436));
    p.cubic(f.leftX(1.2988404), T, f.leftX(1.63527822), T, f.leftX(2.30815363), T);
    p.line(f.leftX(2.00593972), T);
    p.path.closeSubpath();
    return p.path;
}

// The upright counterpart of the horizontal figure: the rounded ends sit at top and bottom, and
// the outline starts and closes at the top centre. Here 1.5287 radii equal half the width.
QPainterPath bezierStadiumVertical(const Frame &f) {
    const double L = f.L(), T = f.T(), R = f.R(), B = f.B(), cx = f.cx;
    PathBuilder p;
    p.move(cx, T);
    p.line(cx, T);
    p.cubic(cx, T, cx, T, cx, T);
    p.line(f.rightX(1.45223153), T);
    p.cubic(f.rightX(0.85376573), f.topY(0.00000001), f.rightX(0.31920189), f.topY(0.37430537),
            f.rightX(0.11451442), f.topY(0.93667936));
    p.cubic(R, f.topY(1.2988404), R, f.topY(1.63527822), R, f.topY(2.30815387));
    p.line(R, f.bottomY(1.52866483));
    p.cubic(R, f.bottomY(1.63527822), R, f.bottomY(1.29884028), f.rightX(0.10012137),
            f.bottomY(0.99544269));
    p.line(f.rightX(0.11451442), f.bottomY(0.93667972));
    p.cubic(f.rightX(0.31920189), f.bottomY(0.37430552), f.rightX(0.85376549), B,
            f.rightX(1.45223165), B);
    p.cubic(cx, B, cx, B, cx, B);
    p.line(cx, B);
    p.cubic(cx, B, cx, B, cx, B);
    p.line(f.leftX(1.45223141), B);
    p.cubic(f.leftX(0.85376543), B, f.leftX(0.31920192), f.bottomY(0.37430552), f.leftX(0.11451446),
            f.bottomY(0.93667972));
    p.cubic(L, f.bottomY(1.29884028), L, f.bottomY(1.63527822), L, f.bottomY(2.30815387));
    p.line(L, f.topY(1.52866483));
    p.cubic(L, f.topY(1.63527822), L, f.topY(1.2988404), f.leftX(0.10012126), f.topY(0.99544257));
    p.line(f.leftX(0.11451443), f.topY(0.93667966));
    p.cubic(f.leftX(0.31920189), f.topY(0.37430552), f.leftX(0.85376549), T, f.leftX(1.45223153),
            T);
    p.cubic(cx, T, cx, T, cx, T);
    p.line(cx, T);
    p.path.closeSubpath();
    return p.path;
}

// The pen is centred on the path, so callers must already have shifted the path for the side's
// alignment. Saving and restoring keeps the pen, brush and render hint from leaking into the
// caller's painting.
void strokePath(QPainter &painter, const QPainterPath &path, const BorderSide &side,
                Qt::PenJoinStyle join) {
    QPen pen(side.color, side.width, Qt::SolidLine, Qt::FlatCap, join);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

// The comparisons are negated rather than reversed so that NaN edges also count as an empty box.
bool paintsNothing(const QRectF &rect, const BorderSide &side) {
    return !(rect.left() < rect.right()) || !(rect.top() < rect.bottom()) ||
           side.style == BorderSide::Style::none || side.width == 0.0;
}

// A negative delta shrinks the box and may turn it inside out: a width of 10 with delta -6 becomes
// -2. The result is not normalised, so code using it must cope with negative sizes.
QRectF inflateRect(const QRectF &r, double delta) {
    return QRectF(QPointF(r.left() - delta, r.top() - delta),
                  QPointF(r.right() + delta, r.bottom() + delta));
}

} // namespace

// --- BorderSide ---------------------------------------------------------------------------

BorderSide BorderSide::scale(double t) const {
    // At t <= 0 the style is dropped along with the width, so paintsNothing skips the side.
    return {color, std::max(0.0, width * t), t <= 0 ? Style::none : style, strokeAlign};
}

BorderSide BorderSide::lerp(const BorderSide &a, const BorderSide &b, double t) {
    // The ends return the given side itself, keeping its style and colour exactly, which the blend
    // below would not do for a side without style.
    if (t == 0)
        return a;
    if (t == 1)
        return b;
    const double width = lerpDouble(a.width, b.width, t);
    // Extrapolation can push the width below zero: from 4 to 0 at t = 1.1 gives -0.4, which
    // becomes no side at all.
    if (width < 0)
        return none();
    if (a.style == b.style && a.strokeAlign == b.strokeAlign)
        return {lerpColor(a.color, b.color, t), width, a.style, a.strokeAlign};
    // A side without style fades from/to transparent.
    auto visible = [](const BorderSide &s) {
        QColor c = s.color;
        if (s.style == Style::none)
            c.setAlphaF(0);
        return c;
    };
    // The style stays solid all the way, so a change of style shows only through alpha. Alignment
    // moves as well: from inside (-1) to outside (1) it is centred at t = 0.5.
    return {lerpColor(visible(a), visible(b), t), width, Style::solid,
            lerpDouble(a.strokeAlign, b.strokeAlign, t)};
}

bool BorderSide::operator==(const BorderSide &o) const {
    return color == o.color && width == o.width && style == o.style && strokeAlign == o.strokeAlign;
}

// --- BorderRadius -------------------------------------------------------------------------

BorderRadius BorderRadius::resolve(Qt::LayoutDirection direction) const {
    // The result is marked as not directional, so resolving it a second time changes nothing.
    if (!directional || direction == Qt::LeftToRight)
        return {topLeft, topRight, bottomRight, bottomLeft, false};
    // Start/end corners swap sides in right-to-left text.
    return {topRight, topLeft, bottomLeft, bottomRight, false};
}

BorderRadius BorderRadius::scale(double t) const {
    return {topLeft * t, topRight * t, bottomRight * t, bottomLeft * t, directional};
}

BorderRadius BorderRadius::lerp(const BorderRadius &a, const BorderRadius &b, double t) {
    // Radii of the same kind blend field by field and stay that kind. For a mixed pair no text
    // direction is known here, so the directional one is read as left to right and the result no
    // longer follows the direction.
    const BorderRadius ra = a.directional == b.directional ? a : a.resolve(Qt::LeftToRight);
    const BorderRadius rb = a.directional == b.directional ? b : b.resolve(Qt::LeftToRight);
    return {lerpSize(ra.topLeft, rb.topLeft, t), lerpSize(ra.topRight, rb.topRight, t),
            lerpSize(ra.bottomRight, rb.bottomRight, t), lerpSize(ra.bottomLeft, rb.bottomLeft, t),
            ra.directional};
}

// The radii change by the same amount as the edges, so a box deflated by 2 with a radius of 10
// gets 8. The radii stop at zero, but the rectangle itself may become inverted.
RoundedRect RoundedRect::inflate(double delta) const {
    return {inflateRect(rect, delta),
            {grow(radius.topLeft, delta), grow(radius.topRight, delta),
             grow(radius.bottomRight, delta), grow(radius.bottomLeft, delta), radius.directional}};
}

double SquircleShapeBorder::dimensions() const {
    // A side of width 4 takes 4 when inside, 2 when centred and 0 when outside. An alignment above
    // 1 would give a negative inset, which is cut to 0.
    return std::max(0.0, m_side.strokeInset());
}

// --- SquircleBorder -----------------------------------------------------------------------

SquircleBorder::SquircleBorder(BorderSide side, BorderRadius radius)
    : SquircleShapeBorder(side)
    , m_radius(radius) {}

SquircleBorder SquircleBorder::copyWith(std::optional<BorderSide> side) const {
    return SquircleBorder(side.value_or(m_side), m_radius);
}

// Reduces four elliptical corners to one number. A corner counts with the smaller of its two axes,
// and the largest corner wins, so a single radius of 10 among zeros rounds all four corners by 10
// if the box has room.
double SquircleBorder::limitedRadius(const RoundedRect &rrect) {
    const double w = rrect.rect.width(), h = rrect.rect.height();
    const double shortest = std::min(std::abs(w), std::abs(h));
    auto clampToShortest = [&](double x) { return std::max(std::min(x, shortest / 2), 0.0); };
    auto corner = [&](const QSizeF &r) {
        return std::min(clampToShortest(r.width()), clampToShortest(r.height()));
    };
    const BorderRadius &br = rrect.radius;
    const double largest = std::max(
        {corner(br.topLeft), corner(br.topRight), corner(br.bottomRight), corner(br.bottomLeft)});
    // For a 100 x 40 box the cap is 13. Two corners then use 2 * 1.5287 * 13, about 39.7 of the 40
    // available, so a little straight edge is left. The sides are signed here, unlike above: an
    // inverted box yields a negative radius, which turns the corner offsets round together with
    // the edges.
    return std::min(largest, std::min(w, h) / 2 * 0.65);
}

QPainterPath SquircleBorder::pathOf(const RoundedRect &rrect) {
    const QRectF &r = rrect.rect;
    const Frame f{r.center().x(), r.center().y(), r.width(), r.height(), limitedRadius(rrect)};
    return bezierRoundedRect(f);
}

QPainterPath SquircleBorder::getOuterPath(const QRectF &rect, Qt::LayoutDirection dir) const {
    return pathOf({rect, m_radius.resolve(dir)});
}

QPainterPath SquircleBorder::getInnerPath(const QRectF &rect, Qt::LayoutDirection dir) const {
    // Deflating before the radius is limited lets the inner corners shrink with the inner box
    // instead of copying the outer ones.
    return pathOf(RoundedRect{rect, m_radius.resolve(dir)}.deflate(m_side.strokeInset()));
}

void SquircleBorder::paint(QPainter &painter, const QRectF &rect, Qt::LayoutDirection dir) const {
    if (paintsNothing(rect, m_side))
        return;
    // Moves the path to the middle of the stroke. With width 4 aligned inside, the shift is -2,
    // and the pen's 2 units on either side cover exactly the 4 units within the rectangle.
    const RoundedRect outline =
        RoundedRect{rect, m_radius.resolve(dir)}.inflate(m_side.width * m_side.strokeAlign / 2);
    strokePath(painter, pathOf(outline), m_side, Qt::MiterJoin);
}

// Side and radii shrink together, so t = 0 gives square corners and no visible side.
std::unique_ptr<SquircleShapeBorder> SquircleBorder::scale(double t) const {
    return std::make_unique<SquircleBorder>(m_side.scale(t), m_radius.scale(t));
}

std::unique_ptr<SquircleShapeBorder> SquircleBorder::lerpFrom(const SquircleShapeBorder *a,
                                                              double t) const {
    // A null start means the shape appears from nothing, so it is scaled up. Otherwise the blend
    // runs from `a` at t = 0 to this shape at t = 1, and only between two shapes of this class.
    if (!a)
        return scale(t);
    if (auto from = dynamic_cast<const SquircleBorder *>(a))
        return std::make_unique<SquircleBorder>(BorderSide::lerp(from->m_side, m_side, t),
                                                BorderRadius::lerp(from->m_radius, m_radius, t));
    return nullptr;
}

std::unique_ptr<SquircleShapeBorder> SquircleBorder::lerpTo(const SquircleShapeBorder *b,
                                                            double t) const {
    // The mirror of lerpFrom: this shape is the start, so with no target it shrinks away, reaching
    // a quarter of its size values at t = 0.75.
    if (!b)
        return scale(1 - t);
    if (auto to = dynamic_cast<const SquircleBorder *>(b))
        return std::make_unique<SquircleBorder>(BorderSide::lerp(m_side, to->m_side, t),
                                                BorderRadius::lerp(m_radius, to->m_radius, t));
    return nullptr;
}

// A failed cast gives null, so a shape of the other class compares unequal whatever its side.
bool SquircleBorder::equals(const SquircleShapeBorder &other) const {
    auto o = dynamic_cast<const SquircleBorder *>(&other);
    return o && o->m_side == m_side && o->m_radius == m_radius;
}

// --- SquircleStadiumBorder ----------------------------------------------------------------

SquircleStadiumBorder::SquircleStadiumBorder(BorderSide side)
    : SquircleShapeBorder(side) {}

SquircleStadiumBorder::Geometry SquircleStadiumBorder::geometryOf(const QRectF &rect) const {
    const double w = rect.width(), h = rect.height();
    // The border width enters the size limit below, capped at half the shorter side so that a
    // thick border cannot dominate a small box.
    const double s = std::min(m_side.width, std::min(w, h) / 2);
    // The upper limit is never negative for a real box; the guard keeps inverted boxes sane.
    auto limit = [&](double v, double length) {
        return std::clamp(v, 0.0, std::max(0.0, 0.79 * (length + s) - s));
    };
    double W = w, H = h;
    // Only the shorter side is limited, and a square counts as wide. A 100 x 100 box with a side
    // of width 2 gets the height 0.79 * 102 - 2 = 78.58, while a 100 x 40 box keeps its 40.
    if (w < h)
        W = limit(w, h);
    else
        H = limit(h, w);
    const QPointF c = rect.center();
    const QRectF box(c.x() - W / 2, c.y() - H / 2, W, H);
    // The factor makes 1.5287 radii equal half the shorter side: for 40 the radius is about 13.08,
    // and 1.5287 * 13.08 is about 20. The path functions depend on this ratio, so it cannot be
    // changed separately from their constants.
    const double r = std::min(W, H) * 0.32708599090700946;
    // 3.0573 is the reciprocal of the factor above, so r * 3.0573 gives back the shorter side and
    // the test asks whether the width exceeds it.
    return {box, r, W > r * 3.0573};
}

QPainterPath SquircleStadiumBorder::pathOf(const QRectF &rect) const {
    const Geometry g = geometryOf(rect);
    const Frame f{g.box.center().x(), g.box.center().y(), g.box.width(), g.box.height(), g.radius};
    return g.horizontal ? bezierStadiumHorizontal(f) : bezierStadiumVertical(f);
}

QPainterPath SquircleStadiumBorder::getOuterPath(const QRectF &rect, Qt::LayoutDirection) const {
    return pathOf(rect);
}

QPainterPath SquircleStadiumBorder::getInnerPath(const QRectF &rect, Qt::LayoutDirection) const {
    // The geometry is worked out afresh from the shrunken rectangle, so the size limit and the
    // radius follow the inner box. The text direction is ignored because the figure takes no
    // per-corner radii.
    return pathOf(inflateRect(rect, -m_side.strokeInset()));
}

void SquircleStadiumBorder::paint(QPainter &painter, const QRectF &rect,
                                  Qt::LayoutDirection) const {
    if (paintsNothing(rect, m_side))
        return;
    // The rectangle is shifted to the middle of the stroke before the shorter side is limited, so
    // the limit applies to the shifted size.
    strokePath(painter, pathOf(inflateRect(rect, m_side.width * m_side.strokeAlign / 2)), m_side,
               Qt::RoundJoin);
}

std::unique_ptr<SquircleShapeBorder> SquircleStadiumBorder::scale(double t) const {
    // The side is the only state; the outline always comes from the rectangle passed in, so
    // scaling affects nothing but the stroke and its influence on the size limit.
    return std::make_unique<SquircleStadiumBorder>(m_side.scale(t));
}

std::unique_ptr<SquircleShapeBorder> SquircleStadiumBorder::lerpFrom(const SquircleShapeBorder *a,
                                                                     double t) const {
    if (!a)
        return scale(t);
    // Blending the sides is enough, since two stadiums in the same rectangle differ in nothing
    // else. A rounded rectangle as the start gives null.
    if (auto from = dynamic_cast<const SquircleStadiumBorder *>(a))
        return std::make_unique<SquircleStadiumBorder>(BorderSide::lerp(from->m_side, m_side, t));
    return nullptr;
}

std::unique_ptr<SquircleShapeBorder> SquircleStadiumBorder::lerpTo(const SquircleShapeBorder *b,
                                                                   double t) const {
    // With no target the side fades out by 1 - t, opposite to lerpFrom.
    if (!b)
        return scale(1 - t);
    if (auto to = dynamic_cast<const SquircleStadiumBorder *>(b))
        return std::make_unique<SquircleStadiumBorder>(BorderSide::lerp(m_side, to->m_side, t));
    return nullptr;
}

bool SquircleStadiumBorder::equals(const SquircleShapeBorder &other) const {
    auto o = dynamic_cast<const SquircleStadiumBorder *>(&other);
    return o && o->m_side == m_side;
}

} // namespace hourlune
