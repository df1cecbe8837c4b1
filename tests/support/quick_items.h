#pragma once

// Finding items and reading pixels in rendered Qt Quick scenes.

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QQuickItem>
#include <QString>

namespace hourlune::test {

// The first item named `name` at or below `item`, in tree order.
inline QQuickItem *findItem(QQuickItem *item, const QString &name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findItem(child, name))
            return found;
    return nullptr;
}

// The colour of a grabbed window at a scene position, whatever the device pixel ratio.
inline QColor pixelAt(const QImage &image, QPointF scenePos) {
    const qreal dpr = image.devicePixelRatio();
    return image.pixelColor(int(scenePos.x() * dpr), int(scenePos.y() * dpr));
}

} // namespace hourlune::test
