#pragma once

#include "decorations/fonts.h"

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace hourlune {

// The four text styles as fonts. Sizes are logical pixels; QML fonts take whole pixel sizes
// only, so the styles carry fractional point sizes computed from the screen's logical DPI.
class Typography : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString family READ family CONSTANT)
    Q_PROPERTY(QFont regularText READ regularText CONSTANT)
    Q_PROPERTY(QFont smallText READ smallText CONSTANT)
    Q_PROPERTY(QFont timeText READ timeText CONSTANT)
    Q_PROPERTY(QFont titleText READ titleText CONSTANT)
    Q_PROPERTY(double smallTextLineHeight READ smallTextLineHeight CONSTANT)
    Q_PROPERTY(double smallTextLinePixels READ smallTextLinePixels CONSTANT)

public:
    explicit Typography(QObject *parent = nullptr);

    static QString family() { return QString::fromLatin1(kAppFontFamily); }
    // A font of `family` at `pixels` logical pixels (fractions kept) and the given weight.
    Q_INVOKABLE static QFont font(double pixels, int weight = -1);

    QFont regularText() const { return m_regular; }
    QFont smallText() const { return m_small; }
    QFont timeText() const { return m_time; }
    QFont titleText() const { return m_title; }
    static constexpr double kSmallTextPixels = 12.6;
    // Lines of small text are 1.2 times its size.
    double smallTextLineHeight() const { return 1.2; }
    double smallTextLinePixels() const { return kSmallTextPixels * smallTextLineHeight(); }

private:
    QFont m_regular, m_small, m_time, m_title;
};

} // namespace hourlune
