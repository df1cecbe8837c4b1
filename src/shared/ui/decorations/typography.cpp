#include "decorations/typography.h"

#include "decorations/fonts.h"

#include <QGuiApplication>
#include <QScreen>

namespace hourlune {

Typography::Typography(QObject *parent)
    : QObject(parent)
    , m_regular(font(14.4))
    , m_small(font(kSmallTextPixels, QFont::Bold))
    , m_time(font(27, QFont::Bold))
    , m_title(font(28.8, QFont::Bold)) {}

QFont Typography::font(double pixels, int weight) {
    // The styles are the first to ask for the family: the face behind it is registered here,
    // so text made before anything else (the gallery, a test) draws in it too.
    registerAppFonts();
    QFont f(family());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    f.setPointSizeF(pixels * 72.0 / dpi);
    if (weight > 0)
        f.setWeight(QFont::Weight(weight));
    return f;
}

} // namespace hourlune
