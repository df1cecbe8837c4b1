/*
 * Draws the part of a ticked disc that can come into view into a texture and turns it with a scene
 * graph matrix. Colour and shown size setters go through repaint(), which sets m_stale; the turn
 * setter only schedules a frame. updatePaintNode() redraws from paintedRect() and paintDisc() when
 * the flag or the pixel ratio calls for it, then sets the matrix. period() ties both halves
 * together: it widens the painted area and bounds the remaining rotation, so both must use the
 * same value.
 */
#include "widgets/timescroller/circle_painter.h"

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTransformNode>
#include <QtMath>
#include <cmath>

namespace hourlune {

namespace {

// The turn node and, under it, the painted sector.
class DiscNode : public QSGTransformNode {
public:
    // The child belongs to this node and the texture to the child, so deleting the turn node frees
    // all three.
    explicit DiscNode(QSGImageNode *image)
        : image(image) {
        image->setOwnsTexture(true);
        image->setFiltering(QSGTexture::Linear);
        image->setMipmapFiltering(QSGTexture::Linear);
        appendChildNode(image);
    }
    QSGImageNode *image;
    // Zero matches no real pixel ratio, so a new node gets its texture even when m_stale is
    // already false.
    qreal dpr = 0;
};

} // namespace

CirclePainter::CirclePainter(QQuickItem *parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setAntialiasing(true);
    setWidth(2 * kRadius);
    setHeight(2 * kRadius);
    setImplicitSize(2 * kRadius, 2 * kRadius);
}

void CirclePainter::repaint() {
    m_stale = true;
    update();
}

void CirclePainter::setColor(const QColor &c) {
    if (c == m_color)
        return;
    m_color = c;
    Q_EMIT colorsChanged();
    repaint();
}

void CirclePainter::setTickColors(const QList<QColor> &colors) {
    if (colors == m_tickColors)
        return;
    m_tickColors = colors;
    Q_EMIT colorsChanged();
    repaint();
}

QVariantList CirclePainter::tickColorList() const {
    QVariantList list;
    for (const QColor &c : m_tickColors)
        list << c;
    return list;
}

void CirclePainter::setTickColorList(const QVariantList &colors) {
    QList<QColor> list;
    for (const QVariant &c : colors)
        list << c.value<QColor>();
    setTickColors(list);
}

void CirclePainter::setTurn(double degrees) {
    if (degrees == m_turn)
        return;
    m_turn = degrees;
    Q_EMIT turnChanged();
    update();
}

void CirclePainter::setShownSize(const QSizeF &size) {
    if (size == m_shownSize)
        return;
    m_shownSize = size;
    Q_EMIT shownSizeChanged();
    repaint();
}

double CirclePainter::period() const {
    const qsizetype cycle = std::max<qsizetype>(m_tickColors.size(), 1);
    // Three colours repeat every 360 * 3 / 72 = 15 degrees. Five do not divide 72, so only a full
    // turn repeats. An empty list counts as a cycle of one: 5 degrees.
    return kTickCount % cycle == 0 ? 360.0 * double(cycle) / kTickCount : 360.0;
}

QRectF CirclePainter::paintedRect() const {
    const QRectF whole(0, 0, 2 * kRadius, 2 * kRadius);
    const double halfWidth = m_shownSize.width() / 2;
    const double depth = m_shownSize.height();
    if (m_shownSize.isEmpty() || halfWidth >= kRadius || depth >= kRadius)
        return whole;
    // The shown box reaches out to its bottom corners; the picture is turned back by at most
    // half a period either way.
    const double reach = qRadiansToDegrees(std::atan2(halfWidth, kRadius - depth)) + period() / 2;
    if (reach >= 90)
        return whole;
    // For 400 x 100 shown and three colours, reach is 33.7 + 7.5 = 41.2 degrees, giving left 135,
    // right 665 and bottom 176 instead of 800 x 800. The extra unit leaves room for smoothed
    // edges.
    const double sine = std::sin(qDegreesToRadians(reach));
    const double cosine = std::cos(qDegreesToRadians(reach));
    const double left = std::floor(kRadius * (1 - sine)) - 1;
    const double right = std::ceil(kRadius * (1 + sine)) + 1;
    const double bottom = std::ceil(kRadius - (kRadius - depth) * cosine) + 1;
    return QRectF(QPointF(std::max(left, 0.0), 0),
                  QPointF(std::min(right, 2 * kRadius), std::min(bottom, 2 * kRadius)));
}

void CirclePainter::paintDisc(QPainter *painter) const {
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kRadius, kRadius);
    painter->setPen(Qt::NoPen);
    painter->setBrush(m_color);
    painter->drawEllipse(centre, kRadius, kRadius);
    painter->translate(centre);
    const QRectF tick(QPointF(0, kRadius - kTickInset - kTickSize.height()),
                      QPointF(kTickSize.width(), kRadius - kTickInset));
    for (int k = 0; k < kTickCount; ++k) {
        // Tick k sits (k + 1) * 5 degrees clockwise from straight down.
        painter->rotate(360.0 / kTickCount);
        if (!m_tickColors.isEmpty())
            painter->fillRect(tick, m_tickColors.at(k % m_tickColors.size()));
    }
}

QSGNode *CirclePainter::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<DiscNode *>(old);
    QQuickWindow *shown = window();
    if (!shown) {
        delete node;
        return nullptr;
    }
    if (!node)
        node = new DiscNode(shown->createImageNode());
    const qreal dpr = shown->effectiveDevicePixelRatio();
    const QRectF area = paintedRect();
    if (m_stale || dpr != node->dpr) {
        QImage image((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        {
            // The inner scope ends the painter before the image is turned into a texture.
            QPainter painter(&image);
            // paintDisc() works in item coordinates; this shift puts the cropped area at the
            // image's origin.
            painter.translate(-area.topLeft());
            paintDisc(&painter);
        }
        node->image->setTexture(
            shown->createTextureFromImage(image, QQuickWindow::TextureHasMipmaps));
        // The rectangle changes only together with the texture, so whatever alters paintedRect()
        // has to go through repaint().
        node->image->setRect(area);
        node->dpr = dpr;
        m_stale = false;
        ++m_paintCount;
        // Queued because this method may run on the render thread; the signal then goes out on the
        // item's own thread.
        QMetaObject::invokeMethod(this, &CirclePainter::painted, Qt::QueuedConnection);
    }
    // What is left of the turn after whole periods, in [-period / 2, period / 2].
    const double p = period();
    // With a period of 15, a turn of 22 leaves 7 and a turn of 23 leaves -7.
    const double rest = m_turn - p * std::round(m_turn / p);
    QMatrix4x4 turn;
    // The calls apply to points in reverse order: centre to origin, rotate, move back.
    turn.translate(kRadius, kRadius);
    turn.rotate(float(rest), 0, 0, 1);
    turn.translate(-kRadius, -kRadius);
    node->setMatrix(turn);
    return node;
}

} // namespace hourlune
