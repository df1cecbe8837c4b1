/*
 * Draws a squircle box through a cached image. paint() builds a key from the inputs that
 * paintShape() reads, draws the stored image on a hit, and on a miss lets paintShape() render a
 * new one for the cache to keep. The cache is a static shared between items, so a new property
 * that affects the pixels must also enter the key, or one item would show another's picture.
 */
#include "decorations/squircle_shape.h"

#include "decorations/squircle.h"

#include <QCache>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <memory>

namespace hourlune {

namespace {

// Painted shapes by everything that decides their pixels; the cost is their bytes. Cards of a
// list share a handful of sizes and colours, and rows are made again as a list scrolls.
QCache<QString, QImage> &paintedShapes() {
    static QCache<QString, QImage> cache(8 * 1024 * 1024);
    return cache;
}

} // namespace

SquircleShape::SquircleShape(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void SquircleShape::paint(QPainter *painter) {
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Rounding up keeps the last partial pixel: a width of 10.5 at a ratio of 1.5 is 15.75, so the
    // image gets 16 pixels.
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (pixels.isEmpty())
        return;
    QString key = QStringLiteral("%1x%2@%3|%4|%5|%6|%7|%8|%9")
                      .arg(width())
                      .arg(height())
                      .arg(dpr)
                      .arg(m_color.rgba(), 0, 16)
                      .arg(m_radius)
                      .arg(m_isRounded)
                      .arg(m_borderColor.rgba(), 0, 16)
                      .arg(m_borderWidth)
                      .arg(m_borderAlign);
    // The comma before each number keeps patterns apart: {1, 23} and {12, 3} give different keys.
    for (double d : m_dashPattern)
        key += QLatin1Char(',') + QString::number(d);
    auto &cache = paintedShapes();
    const QRectF target(0, 0, width(), height());
    if (const QImage *painted = cache.object(key)) {
        painter->drawImage(target, *painted);
        return;
    }
    auto image = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(dpr);
    // A new QImage has uninitialised pixels, which would show as noise around the shape.
    image->fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is drawn and handed over.
        QPainter p(image.get());
        paintShape(&p);
    }
    painter->drawImage(target, *image);
    // The size is read before release() empties the pointer. The drawing also comes first, because
    // QCache owns the image after insert() and deletes it at once if it costs more than the whole
    // cache may hold.
    const auto bytes = qsizetype(image->sizeInBytes());
    cache.insert(key, image.release(), bytes);
}

void SquircleShape::paintShape(QPainter *painter) {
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
    // The fill is already painted by now; leaving here also keeps the division by the border width
    // below from meeting zero.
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
