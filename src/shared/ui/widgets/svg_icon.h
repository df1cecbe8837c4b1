#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <memory>

class QSvgRenderer;

namespace hourlune {

// A vector icon painted in one colour (the artwork's own colours are replaced), without shaders.
// The artwork is parsed once per file and each painted size and colour is kept: rows of long
// lists are made and remade as they scroll.
class SvgIcon : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QUrl source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit SvgIcon(QQuickItem *parent = nullptr);
    ~SvgIcon() override;

    void paint(QPainter *painter) override;

    QUrl source() const { return m_source; }
    void setSource(const QUrl &source);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

Q_SIGNALS:
    void sourceChanged();
    void colorChanged();

private:
    QUrl m_source;
    QColor m_color = Qt::black;
    QString m_path;
    std::shared_ptr<QSvgRenderer> m_renderer;
};

} // namespace hourlune
