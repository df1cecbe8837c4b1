#include "decorations/squircle_shape.h"

#include "decorations/squircle.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QPen>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGTexture>
#include <memory>

namespace hourlune {

namespace {

// Live textures by window and by everything that decides their pixels. An entry lives as long as
// a node shows it; nodes die on the render thread, so the texture is deleted there too.
struct SharedTextures {
    QMutex mutex;
    QHash<QPair<QQuickWindow *, QString>, std::weak_ptr<QSGTexture>> live;
};

SharedTextures &sharedTextures() {
    static SharedTextures shared;
    return shared;
}

template <typename Paint>
std::shared_ptr<QSGTexture> sharedTexture(QQuickWindow *window, const QString &key, Paint paint) {
    SharedTextures &shared = sharedTextures();
    const QPair<QQuickWindow *, QString> id(window, key);
    {
        QMutexLocker lock(&shared.mutex);
        if (auto texture = shared.live.value(id).lock())
            return texture;
    }
    QSGTexture *made = window->createTextureFromImage(paint());
    std::shared_ptr<QSGTexture> texture(made, [id](QSGTexture *t) {
        delete t;
        SharedTextures &shared = sharedTextures();
        QMutexLocker lock(&shared.mutex);
        auto it = shared.live.find(id);
        if (it != shared.live.end() && it->expired())
            shared.live.erase(it);
    });
    QMutexLocker lock(&shared.mutex);
    shared.live.insert(id, texture);
    return texture;
}

// The shape's node: the image, and the share of its texture it keeps alive.
class ShapeNode : public QSGNode {
public:
    explicit ShapeNode(QSGImageNode *image)
        : image(image) {
        image->setOwnsTexture(false);
        image->setFiltering(QSGTexture::Linear);
        appendChildNode(image);
    }
    QSGImageNode *image;
    std::shared_ptr<QSGTexture> texture;
    QString key;
};

} // namespace

SquircleShape::SquircleShape(QQuickItem *parent)
    : QQuickItem(parent) {
    setFlag(ItemHasContents);
    setAntialiasing(true);
}

int SquircleShape::sharedTextureCount() {
    SharedTextures &shared = sharedTextures();
    QMutexLocker lock(&shared.mutex);
    int alive = 0;
    for (const auto &texture : std::as_const(shared.live))
        alive += texture.expired() ? 0 : 1;
    return alive;
}

void SquircleShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        update();
}

QString SquircleShape::textureKey(qreal dpr) const {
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
    for (double d : m_dashPattern)
        key += QLatin1Char(',') + QString::number(d);
    return key;
}

QImage SquircleShape::render(qreal dpr) const {
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    if (pixels.isEmpty())
        return {};
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    paintShape(&p);
    return image;
}

QSGNode *SquircleShape::updatePaintNode(QSGNode *old, UpdatePaintNodeData *) {
    auto *node = static_cast<ShapeNode *>(old);
    QQuickWindow *shown = window();
    const qreal dpr = shown ? shown->effectiveDevicePixelRatio() : 1.0;
    if (!shown || qCeil(width() * dpr) <= 0 || qCeil(height() * dpr) <= 0) {
        delete node;
        return nullptr;
    }
    const QString key = textureKey(dpr);
    if (!node)
        node = new ShapeNode(shown->createImageNode());
    if (node->key != key) {
        // The new share is taken before the old one is let go: a shape that only moves between
        // looks other items also show never paints.
        auto texture = sharedTexture(shown, key, [&] { return render(dpr); });
        node->image->setTexture(texture.get());
        node->texture = std::move(texture);
        node->key = key;
    }
    // The texture's own size, not a fraction of a pixel less: the software renderer then copies
    // it on every frame instead of scaling it.
    node->image->setRect(QRectF(0, 0, qCeil(width() * dpr) / dpr, qCeil(height() * dpr) / dpr));
    return node;
}

void SquircleShape::paintShape(QPainter *painter) const {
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
