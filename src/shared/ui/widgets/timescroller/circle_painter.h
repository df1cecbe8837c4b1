#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The dial's disc with its ticks, 2 * radius square. The picture is painted once into the item's
// texture and then only rotated by the scene graph (the item's `rotation`); it is painted again
// only when a colour changes.
class CirclePainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorsChanged)
    Q_PROPERTY(
        QVariantList tickColors READ tickColorList WRITE setTickColorList NOTIFY colorsChanged)
    Q_PROPERTY(double radius READ radius CONSTANT)
    Q_PROPERTY(int tickCount READ tickCount CONSTANT)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    static constexpr double kRadius = 400;
    static constexpr QSizeF kTickSize{4, 25};
    static constexpr double kTickInset = 10;
    static constexpr int kTickCount = 72;

    explicit CirclePainter(QQuickItem *parent = nullptr);

    void paint(QPainter *painter) override;

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QList<QColor> tickColors() const { return m_tickColors; }
    void setTickColors(const QList<QColor> &colors);
    QVariantList tickColorList() const;
    void setTickColorList(const QVariantList &colors);
    double radius() const { return kRadius; }
    int tickCount() const { return kTickCount; }
    int paintCount() const { return m_paintCount; }

Q_SIGNALS:
    void colorsChanged();
    void painted();

private:
    QColor m_color = Qt::black;
    QList<QColor> m_tickColors;
    int m_paintCount = 0;
};

} // namespace hourlune
