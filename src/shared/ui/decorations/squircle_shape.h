#pragma once

#include <QColor>
#include <QImage>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// Fills (and optionally strokes) the item's box with a squircle rectangle or, with `isRounded`, a
// squircle stadium. The base of the filled and outlined decorations and of the clip masks.
// Its pixels reach the scene graph as a texture shared by every shape of a window that looks the
// same (the cards of a list share a few sizes and colours): one copy each, not a painted buffer
// per item.
class SquircleShape : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(double radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool isRounded READ isRounded WRITE setIsRounded NOTIFY isRoundedChanged)
    Q_PROPERTY(QColor borderColor READ borderColor WRITE setBorderColor NOTIFY borderColorChanged)
    Q_PROPERTY(double borderWidth READ borderWidth WRITE setBorderWidth NOTIFY borderWidthChanged)
    // -1 inside, 0 centred, +1 outside the outline.
    Q_PROPERTY(double borderAlign READ borderAlign WRITE setBorderAlign NOTIFY borderAlignChanged)
    // Dash and gap lengths in pixels; empty for a solid border.
    Q_PROPERTY(
        QList<double> dashPattern READ dashPattern WRITE setDashPattern NOTIFY dashPatternChanged)

public:
    explicit SquircleShape(QQuickItem *parent = nullptr);

    // The shape's pixels at that device pixel ratio.
    QImage render(qreal dpr) const;
    // Tests: the shared textures alive now, for every window.
    static int sharedTextureCount();

    QColor color() const { return m_color; }
    void setColor(const QColor &c) { set(m_color, c, &SquircleShape::colorChanged); }
    double radius() const { return m_radius; }
    void setRadius(double r) { set(m_radius, r, &SquircleShape::radiusChanged); }
    bool isRounded() const { return m_isRounded; }
    void setIsRounded(bool r) { set(m_isRounded, r, &SquircleShape::isRoundedChanged); }
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &c) {
        set(m_borderColor, c, &SquircleShape::borderColorChanged);
    }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double w) { set(m_borderWidth, w, &SquircleShape::borderWidthChanged); }
    double borderAlign() const { return m_borderAlign; }
    void setBorderAlign(double a) { set(m_borderAlign, a, &SquircleShape::borderAlignChanged); }
    QList<double> dashPattern() const { return m_dashPattern; }
    void setDashPattern(const QList<double> &p) {
        set(m_dashPattern, p, &SquircleShape::dashPatternChanged);
    }

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();
    void isRoundedChanged();
    void borderColorChanged();
    void borderWidthChanged();
    void borderAlignChanged();
    void dashPatternChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    QString textureKey(qreal dpr) const;
    void paintShape(QPainter *painter) const;
    template <typename T> void set(T &field, const T &value, void (SquircleShape::*changed)()) {
        if (field == value)
            return;
        field = value;
        Q_EMIT(this->*changed)();
        update();
    }

    QColor m_color = Qt::transparent;
    // Used only while m_isRounded is false; the stadium takes no radius.
    double m_radius = 8;
    bool m_isRounded = false;
    QColor m_borderColor = Qt::transparent;
    // Zero or less selects the `none` border style and also skips the dashes.
    double m_borderWidth = 0;
    double m_borderAlign = -1;
    // Entries pair up as dash, then gap, and QPen expects an even count. They are divided by the
    // border width when painted, so they stay in pixels whatever the width.
    QList<double> m_dashPattern;
};

} // namespace hourlune
