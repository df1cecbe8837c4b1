/*
 * Draws an SVG file in a single colour with the help of two shared stores. setSource() turns the
 * URL into a path and fetches the parsed renderer for it; paint() looks for a finished image and,
 * on a miss, renders, tints and stores one. Renderers stay for the life of the process, while
 * QCache drops images once their bytes pass its limit.
 */
#include "widgets/svg_icon.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace hourlune {

namespace {

// Icons come from the app's own files: a handful of paths, each parsed once.
std::shared_ptr<QSvgRenderer> rendererFor(const QString &path) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> renderers;
    // operator[] inserts a null entry for a new path, and the reference lets the next lines fill
    // it in place. A file that fails to parse is kept too and not read again; paint() skips it
    // through isValid().
    auto &renderer = renderers[path];
    if (!renderer)
        renderer = std::make_shared<QSvgRenderer>(path);
    return renderer;
}

// Painted icons by file, pixel size and colour; the cost is their bytes.
QCache<QString, QImage> &paintedIcons() {
    static QCache<QString, QImage> cache(4 * 1024 * 1024);
    return cache;
}

} // namespace

SvgIcon::SvgIcon(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

SvgIcon::~SvgIcon() = default;

void SvgIcon::setSource(const QUrl &source) {
    if (source == m_source)
        return;
    m_source = source;
    // Turns qrc:/a/b.svg into :/a/b.svg, the form Qt opens resources by. Another URL that is not a
    // local file gives an empty path, which clears the renderer below.
    m_path = source.scheme() == QLatin1String("qrc") ? QLatin1Char(':') + source.path()
                                                     : source.toLocalFile();
    m_renderer = m_path.isEmpty() ? nullptr : rendererFor(m_path);
    Q_EMIT sourceChanged();
    update();
}

void SvgIcon::setColor(const QColor &color) {
    if (color == m_color)
        return;
    m_color = color;
    Q_EMIT colorChanged();
    update();
}

void SvgIcon::paint(QPainter *painter) {
    if (!m_renderer || !m_renderer->isValid() || width() <= 0 || height() <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(qCeil(width() * dpr), qCeil(height() * dpr));
    // The ratio is part of the key because different item sizes can share a pixel size: 10 wide at
    // 1.5 and 12 wide at 1.25 both give 15.
    const QString key = QStringLiteral("%1|%2x%3|%4|%5")
                            .arg(m_path)
                            .arg(pixels.width())
                            .arg(pixels.height())
                            .arg(dpr)
                            .arg(m_color.rgba(), 0, 16);
    auto &cache = paintedIcons();
    if (const QImage *painted = cache.object(key)) {
        painter->drawImage(QRectF(0, 0, width(), height()), *painted);
        return;
    }
    auto image = std::make_unique<QImage>(pixels, QImage::Format_ARGB32_Premultiplied);
    image->setDevicePixelRatio(dpr);
    image->fill(Qt::transparent);
    {
        QPainter p(image.get());
        p.setRenderHint(QPainter::Antialiasing);
        m_renderer->render(&p, QRectF(0, 0, width(), height()));
        // SourceIn keeps the alpha already in the image and replaces the colour: an edge pixel at
        // half coverage, filled with opaque red, ends as half-transparent red. Pixels the artwork
        // left empty stay empty.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(QRectF(0, 0, width(), height()), m_color);
    }
    painter->drawImage(QRectF(0, 0, width(), height()), *image);
    // Read before release() empties the pointer.
    const auto bytes = qsizetype(image->sizeInBytes());
    cache.insert(key, image.release(), bytes);
}

} // namespace hourlune
