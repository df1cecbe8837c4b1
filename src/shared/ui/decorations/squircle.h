#pragma once

#include <QColor>
#include <QPainterPath>
#include <QRectF>
#include <QSizeF>
#include <memory>
#include <optional>

class QPainter;

namespace hourlune {

// One border side: colour, width, style and where the stroke sits relative to the outline
// (-1 inside, 0 centred, +1 outside).
struct BorderSide {
    enum class Style { none, solid };
    static constexpr double kStrokeAlignInside = -1.0;
    static constexpr double kStrokeAlignCenter = 0.0;
    static constexpr double kStrokeAlignOutside = 1.0;

    QColor color = QColor(0, 0, 0);
    double width = 1.0;
    Style style = Style::solid;
    double strokeAlign = kStrokeAlignInside;

    static BorderSide none() { return {QColor(0, 0, 0), 0.0, Style::none, kStrokeAlignInside}; }

    // Distance the stroke reaches inside the outline.
    double strokeInset() const { return width * (1 - (strokeAlign + 1) / 2); }
    BorderSide scale(double t) const;
    static BorderSide lerp(const BorderSide &a, const BorderSide &b, double t);
    bool operator==(const BorderSide &o) const;
};

// Corner radii; `directional` ones name start/end corners and follow the text direction.
struct BorderRadius {
    QSizeF topLeft, topRight, bottomRight, bottomLeft;
    bool directional = false;

    static BorderRadius circular(double r) {
        return {QSizeF(r, r), QSizeF(r, r), QSizeF(r, r), QSizeF(r, r), false};
    }
    BorderRadius resolve(Qt::LayoutDirection direction) const;
    BorderRadius scale(double t) const;
    static BorderRadius lerp(const BorderRadius &a, const BorderRadius &b, double t);
    bool operator==(const BorderRadius &o) const = default;
};

// A rectangle with per-corner radii, as the shapes see it before drawing.
struct RoundedRect {
    QRectF rect;
    BorderRadius radius;

    RoundedRect inflate(double delta) const;
    RoundedRect deflate(double delta) const { return inflate(-delta); }
};

// Common face of the two continuous-corner shapes.
class SquircleShapeBorder {
public:
    virtual ~SquircleShapeBorder() = default;

    const BorderSide &side() const { return m_side; }
    double dimensions() const;
    virtual QPainterPath getOuterPath(const QRectF &rect,
                                      Qt::LayoutDirection dir = Qt::LeftToRight) const = 0;
    virtual QPainterPath getInnerPath(const QRectF &rect,
                                      Qt::LayoutDirection dir = Qt::LeftToRight) const = 0;
    virtual void paint(QPainter &painter, const QRectF &rect,
                       Qt::LayoutDirection dir = Qt::LeftToRight) const = 0;
    virtual std::unique_ptr<SquircleShapeBorder> scale(double t) const = 0;
    // Null when no interpolation exists (the caller cross-fades instead).
    virtual std::unique_ptr<SquircleShapeBorder> lerpFrom(const SquircleShapeBorder *a,
                                                          double t) const = 0;
    virtual std::unique_ptr<SquircleShapeBorder> lerpTo(const SquircleShapeBorder *b,
                                                        double t) const = 0;
    virtual bool equals(const SquircleShapeBorder &other) const = 0;
    bool operator==(const SquircleShapeBorder &o) const { return equals(o); }

protected:
    explicit SquircleShapeBorder(BorderSide side)
        : m_side(side) {}
    BorderSide m_side;
};

// A rectangle whose corners blend continuously into the edges.
class SquircleBorder : public SquircleShapeBorder {
public:
    explicit SquircleBorder(BorderSide side = BorderSide::none(),
                            BorderRadius radius = BorderRadius::circular(0));

    const BorderRadius &borderRadius() const { return m_radius; }
    SquircleBorder copyWith(std::optional<BorderSide> side = std::nullopt) const;

    QPainterPath getOuterPath(const QRectF &rect,
                              Qt::LayoutDirection dir = Qt::LeftToRight) const override;
    QPainterPath getInnerPath(const QRectF &rect,
                              Qt::LayoutDirection dir = Qt::LeftToRight) const override;
    void paint(QPainter &painter, const QRectF &rect,
               Qt::LayoutDirection dir = Qt::LeftToRight) const override;
    std::unique_ptr<SquircleShapeBorder> scale(double t) const override;
    std::unique_ptr<SquircleShapeBorder> lerpFrom(const SquircleShapeBorder *a,
                                                  double t) const override;
    std::unique_ptr<SquircleShapeBorder> lerpTo(const SquircleShapeBorder *b,
                                                double t) const override;
    bool equals(const SquircleShapeBorder &other) const override;

    // The one corner radius all four corners are drawn with.
    static double limitedRadius(const RoundedRect &rrect);
    static QPainterPath pathOf(const RoundedRect &rrect);

private:
    BorderRadius m_radius;
};

// A pill whose ends blend continuously into the long edges.
class SquircleStadiumBorder : public SquircleShapeBorder {
public:
    explicit SquircleStadiumBorder(BorderSide side = BorderSide::none());

    QPainterPath getOuterPath(const QRectF &rect,
                              Qt::LayoutDirection dir = Qt::LeftToRight) const override;
    QPainterPath getInnerPath(const QRectF &rect,
                              Qt::LayoutDirection dir = Qt::LeftToRight) const override;
    void paint(QPainter &painter, const QRectF &rect,
               Qt::LayoutDirection dir = Qt::LeftToRight) const override;
    std::unique_ptr<SquircleShapeBorder> scale(double t) const override;
    std::unique_ptr<SquircleShapeBorder> lerpFrom(const SquircleShapeBorder *a,
                                                  double t) const override;
    std::unique_ptr<SquircleShapeBorder> lerpTo(const SquircleShapeBorder *b,
                                                double t) const override;
    bool equals(const SquircleShapeBorder &other) const override;

    // The stadium's own box inside `rect` (centred, shorter side limited) and its corner radius.
    struct Geometry {
        QRectF box;
        double radius;
        bool horizontal;
    };
    Geometry geometryOf(const QRectF &rect) const;
    QPainterPath pathOf(const QRectF &rect) const;
};

} // namespace hourlune
