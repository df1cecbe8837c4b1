/*
 * Paints a disc and a ring of ticks around the centre of the item. The colour setters repaint only
 * on a real change and share one signal; the QVariantList accessors convert for QML and end in the
 * same setter. paint() counts its own runs and announces them with painted().
 */
#include "widgets/timescroller/circle_painter.h"

#include <QPainter>

namespace hourlune {

CirclePainter::CirclePainter(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    setMipmap(true);
    setWidth(2 * kRadius);
    setHeight(2 * kRadius);
    setImplicitSize(2 * kRadius, 2 * kRadius);
}

void CirclePainter::setColor(const QColor &c) {
    if (c == m_color)
        return;
    m_color = c;
    Q_EMIT colorsChanged();
    update();
}

void CirclePainter::setTickColors(const QList<QColor> &colors) {
    if (colors == m_tickColors)
        return;
    m_tickColors = colors;
    Q_EMIT colorsChanged();
    update();
}

QVariantList CirclePainter::tickColorList() const {
    QVariantList list;
    for (const QColor &c : m_tickColors)
        list << c;
    return list;
}

void CirclePainter::setTickColorList(const QVariantList &colors) {
    QList<QColor> list;
    // A value that does not convert becomes an invalid QColor but keeps its place, so the colours
    // after it stay on their ticks.
    for (const QVariant &c : colors)
        list << c.value<QColor>();
    setTickColors(list);
}

void CirclePainter::paint(QPainter *painter) {
    ++m_paintCount;
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2, height() / 2);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(centre, kRadius, kRadius);

    painter->translate(centre);
    // Relative to the centre, the tick runs from y = 400 - 10 - 25 = 365 to y = 390.
    const QRectF tick(QPointF(0, kRadius - kTickInset - kTickSize.height()),
                      QPointF(kTickSize.width(), kRadius - kTickInset));
    for (int k = 0; k < kTickCount; ++k) {
        // Tick k sits (k + 1) * 5 degrees clockwise from straight down.
        painter->rotate(360.0 / kTickCount);
        // Colours repeat around the ring: with 3 of them, tick 4 takes colour 1. An empty list
        // draws no ticks, and the test keeps the modulo from dividing by zero.
        if (!m_tickColors.isEmpty())
            painter->fillRect(tick, m_tickColors.at(k % m_tickColors.size()));
    }
    Q_EMIT painted();
}

} // namespace hourlune
