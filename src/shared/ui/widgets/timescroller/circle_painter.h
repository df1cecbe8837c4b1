#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The dial's disc with its ticks, 2 * radius square, turned by `turn` degrees. Only the top of it
// shows (`shownSize`, centred at the top), so only the sector that can come into view is painted,
// once, and the scene graph turns it by what is left of `turn` after whole periods of the tick
// pattern: turning never repaints, and the picture is a fraction of the whole disc. It is
// painted again only when a colour or the shown size changes.
class CirclePainter : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorsChanged)
    Q_PROPERTY(
        QVariantList tickColors READ tickColorList WRITE setTickColorList NOTIFY colorsChanged)
    Q_PROPERTY(double turn READ turn WRITE setTurn NOTIFY turnChanged)
    // The part of the disc that shows: this wide, centred, and this tall from the top. Empty:
    // all of it.
    Q_PROPERTY(QSizeF shownSize READ shownSize WRITE setShownSize NOTIFY shownSizeChanged)
    Q_PROPERTY(double radius READ radius CONSTANT)
    Q_PROPERTY(int tickCount READ tickCount CONSTANT)
    Q_PROPERTY(int paintCount READ paintCount NOTIFY painted)

public:
    static constexpr double kRadius = 400;
    static constexpr QSizeF kTickSize{4, 25};
    static constexpr double kTickInset = 10;
    static constexpr int kTickCount = 72;

    explicit CirclePainter(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &c);
    QList<QColor> tickColors() const { return m_tickColors; }
    void setTickColors(const QList<QColor> &colors);
    QVariantList tickColorList() const;
    void setTickColorList(const QVariantList &colors);
    double turn() const { return m_turn; }
    void setTurn(double degrees);
    QSizeF shownSize() const { return m_shownSize; }
    void setShownSize(const QSizeF &size);
    double radius() const { return kRadius; }
    int tickCount() const { return kTickCount; }
    int paintCount() const { return m_paintCount; }

    // The angle after which the picture repeats: the tick colours' cycle (360 when it does not
    // divide the ticks evenly).
    double period() const;
    // The box, in the item, of what is painted: every point that can show at any turn.
    QRectF paintedRect() const;
    // The disc as drawn into `painter`, whose origin is the item's top left corner.
    void paintDisc(QPainter *painter) const;

Q_SIGNALS:
    void colorsChanged();
    void turnChanged();
    void shownSizeChanged();
    void painted();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;

private:
    void repaint();

    QColor m_color = Qt::black;
    QList<QColor> m_tickColors;
    double m_turn = 0;
    QSizeF m_shownSize;
    int m_paintCount = 0;
    bool m_stale = true;
};

} // namespace hourlune
