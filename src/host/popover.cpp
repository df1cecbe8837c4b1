#include "host/popover.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>

namespace hourlune {

namespace {
// A click on the icon first takes the focus from the popover (hiding it) and then arrives as
// a toggle: within this time it must not open the popover again.
constexpr qint64 kRefocusGuardMs = 300;
} // namespace

Popover::Popover(QQmlEngine *engine, Mode mode)
    : QQuickView(engine, nullptr)
    , m_mode(mode) {
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(kSize);
    setTitle(QStringLiteral("Hourlune"));
    if (mode == Mode::Popover) {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setMinimumSize(kSize);
        setMaximumSize(kSize);
        connect(this, &QWindow::activeChanged, this, &Popover::_onActiveChanged);
    }
    // Wherever the UI paints nothing, the window's own background shows through.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
    connect(this, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_framed) {
            m_framed = true;
            Q_EMIT firstFrameShown();
        }
    });
}

QRect Popover::placement(const QRect &anchor, const QRect &available, QSize size) {
    QRect rect(QPoint(0, 0), size);
    const bool below = anchor.center().y() < available.center().y();
    rect.moveTop(below ? anchor.bottom() + 1 : anchor.top() - size.height());
    rect.moveLeft(anchor.center().x() - size.width() / 2);
    // Kept inside the screen's free area (an icon at the right edge would push it off).
    rect.moveLeft(std::clamp(rect.left(), available.left(),
                             std::max(available.left(), available.right() - size.width() + 1)));
    rect.moveTop(std::clamp(rect.top(), available.top(),
                            std::max(available.top(), available.bottom() - size.height() + 1)));
    return rect;
}

void Popover::showRelativeTo(const QRect &anchor) {
    if (m_mode == Mode::Window) {
        show();
        raise();
        requestActivate();
        return;
    }
    QScreen *screen = anchor.isValid() ? QGuiApplication::screenAt(anchor.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect available = screen ? screen->availableGeometry() : QRect(QPoint(0, 0), kSize);
    const QRect at = anchor.isValid()
                         ? placement(anchor, available)
                         : placement(QRect(available.topRight(), QSize(1, 1)), available);
    setGeometry(at);
    show();
    raise();
    requestActivate();
}

void Popover::close() {
    hide();
}

void Popover::toggle(const QRect &anchor) {
    if (isVisible()) {
        close();
        return;
    }
    if (m_sinceFocusLoss.isValid() && m_sinceFocusLoss.elapsed() < kRefocusGuardMs)
        return;
    showRelativeTo(anchor);
}

void Popover::_onActiveChanged() {
    if (!isActive() && isVisible()) {
        m_sinceFocusLoss.start();
        hide();
    }
}

} // namespace hourlune
