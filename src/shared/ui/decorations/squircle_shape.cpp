#include "decorations/squircle_shape.h"

#include "decorations/squircle.h"

#include <QPainter>
#include <QPen>

namespace hourlune {

SquircleShape::SquircleShape(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SquircleShape::paint(QPainter *painter) {
    const QRectF box(0, 0, width(), height());
    const BorderSide side{m_borderColor, m_borderWidth,
                          m_borderWidth > 0 ? BorderSide::Style::solid : BorderSide::Style::none,
                          m_borderAlign};
    std::unique_ptr<SquircleShapeBorder> shape;
    if (m_isRounded)
        shape = std::make_unique<SquircleStadiumBorder>(side);
    else
        shape = std::make_unique<SquircleBorder>(side, BorderRadius::circular(m_radius));

    painter->setRenderHint(QPainter::Antialiasing);
    if (m_color.alpha() > 0)
        painter->fillPath(shape->getOuterPath(box), m_color);
    if (m_dashPattern.isEmpty()) {
        shape->paint(*painter, box);
        return;
    }
    if (box.isEmpty() || m_borderWidth <= 0)
        return;
    // A dashed border follows the same outline the solid stroke would.
    const double delta = m_borderWidth * m_borderAlign / 2;
    const QRectF outline = box.adjusted(-delta, -delta, delta, delta);
    const QPainterPath path =
        m_isRounded ? SquircleStadiumBorder().getOuterPath(outline)
                    : SquircleBorder::pathOf(
                          RoundedRect{box, BorderRadius::circular(m_radius)}.inflate(delta));
    QPen pen(m_borderColor, m_borderWidth, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    QList<qreal> pattern;
    for (double d : m_dashPattern)
        pattern << d / m_borderWidth; // QPen measures dashes in pen widths
    pen.setDashPattern(pattern);
    painter->strokePath(path, pen);
}

} // namespace hourlune
