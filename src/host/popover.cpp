#include "host/popover.h"

#include "host/sway_placement.h"

#include <QAnimationDriver>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QSGRendererInterface>
#include <QScreen>
#include <QSet>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <limits>
#include <utility>

namespace hourlune {

namespace {
// A click on the icon first takes the focus from the popover (hiding it) and then arrives as
// a toggle: within this time it must not open the popover again.
constexpr qint64 kRefocusGuardMs = 300;

// Installed in place of the timer that drives animations while no popover is on screen: it
// never advances, so an endless animation costs no wake-ups then.
QAnimationDriver *g_stillDriver = nullptr;
bool g_held = false;
QSet<const Popover *> g_onScreen;
int g_popovers = 0;

void holdAnimations(bool hold) {
    if (hold == g_held)
        return;
    if (hold) {
        if (!g_stillDriver)
            g_stillDriver = new QAnimationDriver;
        g_stillDriver->install();
    } else {
        g_stillDriver->uninstall();
    }
    g_held = hold;
}
} // namespace

Popover::Popover(QQmlEngine *engine, Mode mode)
    : QQuickView(engine, nullptr)
    , m_mode(mode) {
    ++g_popovers;
    setResizeMode(QQuickView::SizeRootObjectToView);
    resize(kSize);
    setTitle(QStringLiteral("Hourlune"));
    if (mode == Mode::Popover) {
        setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        setMinimumSize(QSize(kSize.width(), kMinimumHeight));
        setMaximumSize(kSize);
        connect(this, &QWindow::activeChanged, this, &Popover::_onActiveChanged);
    }
    // Wherever the UI paints nothing, the window's own background shows through.
    QSurfaceFormat surface = format();
    surface.setAlphaBufferSize(8);
    setFormat(surface);
    setColor(Qt::transparent);
    connect(this, &QWindow::visibleChanged, this, [this] { _onScreenChanged(); });
    connect(this, &QQuickWindow::frameSwapped, this, [this] {
        if (!m_framed) {
            m_framed = true;
            Q_EMIT firstFrameShown();
        }
    });
}

namespace {
// The popover's size in `available`: its width, and no higher than the area.
QSize fitted(QSize size, const QRect &available) {
    return {size.width(),
            std::min(size.height(), std::max(available.height(), Popover::kMinimumHeight))};
}

// Keeps `rect` inside `available`; a screen smaller than it keeps its top-left corner.
QRect clampedTo(QRect rect, const QRect &available) {
    rect.moveLeft(std::clamp(rect.left(), available.left(),
                             std::max(available.left(), available.right() - rect.width() + 1)));
    rect.moveTop(std::clamp(rect.top(), available.top(),
                            std::max(available.top(), available.bottom() - rect.height() + 1)));
    return rect;
}
} // namespace

Popover::~Popover() {
    g_onScreen.remove(this);
    // The last one leaves Qt's own animation timer in place.
    if (--g_popovers == 0) {
        holdAnimations(false);
        delete std::exchange(g_stillDriver, nullptr);
    }
}

QRect Popover::placement(const QRect &anchor, const QRect &available, QSize size) {
    size = fitted(size, available);
    QRect rect(QPoint(0, 0), size);
    if (anchor.right() < available.left() || anchor.left() > available.right()) {
        // A panel at the left or right edge: beside the icon, level with it.
        const bool leftPanel = anchor.right() < available.left();
        rect.moveLeft(leftPanel ? anchor.right() + 1 : anchor.left() - size.width());
        rect.moveTop(anchor.center().y() - size.height() / 2);
    } else {
        const bool below = anchor.center().y() < available.center().y();
        rect.moveTop(below ? anchor.bottom() + 1 : anchor.top() - size.height());
        rect.moveLeft(anchor.center().x() - size.width() / 2);
    }
    // Kept inside the screen's free area (an icon at the right edge would push it off).
    return clampedTo(rect, available);
}

QRect Popover::cornerPlacement(const QRect &screen, const QRect &available, QPoint pointer,
                               QSize size) {
    enum Edge { Top, Bottom, Left, Right };
    struct Side {
        Edge edge;
        int inset;
        int distance; // from the pointer to this edge of the screen
    };
    const Side sides[] = {
        {Top, available.top() - screen.top(), pointer.y() - screen.top()},
        {Bottom, screen.bottom() - available.bottom(), screen.bottom() - pointer.y()},
        {Left, available.left() - screen.left(), pointer.x() - screen.left()},
        {Right, screen.right() - available.right(), screen.right() - pointer.x()},
    };
    // The panel is the inset edge nearest the pointer (a click on a panel icon is on it).
    Edge panel = Top;
    int nearest = std::numeric_limits<int>::max();
    for (const Side &side : sides) {
        if (side.inset > 0 && std::abs(side.distance) < nearest) {
            nearest = std::abs(side.distance);
            panel = side.edge;
        }
    }
    size = fitted(size, available);
    const bool pointerLeft = pointer.x() < available.center().x();
    const bool pointerHigh = pointer.y() < available.center().y();
    const bool left = panel == Left || ((panel == Top || panel == Bottom) && pointerLeft);
    const bool high = panel == Top || ((panel == Left || panel == Right) && pointerHigh);
    QRect rect(QPoint(0, 0), size);
    rect.moveLeft(left ? available.left() : available.right() - size.width() + 1);
    rect.moveTop(high ? available.top() : available.bottom() - size.height() + 1);
    return clampedTo(rect, available);
}

void Popover::showRelativeTo(const QRect &anchor) {
    if (m_mode == Mode::Window) {
        show();
        raise();
        requestActivate();
        return;
    }
    m_placeTries = 0;
    m_onSway = false;
    if (sway::available()) {
        if (const std::optional<sway::Area> area = sway::focusedArea()) {
            // The bar's tray is at its right end, on the bar's edge.
            const QPoint tray(area->output.right(), area->barEdge == Qt::BottomEdge
                                                        ? area->output.bottom()
                                                        : area->output.top());
            m_wanted = anchor.isValid() ? placement(anchor, area->free)
                                        : cornerPlacement(area->output, area->free, tray);
            m_wantedScreen = area->output;
            m_wantedArea = area->free;
            m_onSway = true;
            resize(m_wanted.size());
            show();
            raise();
            requestActivate();
            _keepPlace();
            return;
        }
    }
    // The icon's screen; without an icon, the pointer's.
    const QPoint pointer = QCursor::pos();
    QScreen *screen = QGuiApplication::screenAt(anchor.isValid() ? anchor.center() : pointer);
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect whole = screen ? screen->geometry() : QRect(QPoint(0, 0), kSize);
    QRect available = screen ? screen->availableGeometry() : whole;
    // Scaled, Qt rounds the free area out: a panel of 29 device pixels at 2x leaves one of
    // 526 logical pixels on a screen of 540 below it. Kept inside the screen, so that no window
    // manager pushes the popover off.
    available = available.intersected(whole);
    m_wanted = anchor.isValid() ? placement(anchor, available)
                                : cornerPlacement(whole, available, pointer);
    m_wantedScreen = whole;
    m_wantedArea = available;
    if (screen)
        setScreen(screen);
    setGeometry(m_wanted);
    show();
    raise();
    requestActivate();
}

void Popover::_keepPlace() {
    if (!isVisible() || !m_wanted.isValid())
        return;
    if (m_onSway) {
        // Sway knows the window once it has drawn: until then, asked again a little later.
        if (!sway::place(title(), m_wanted) && ++m_placeTries < 40)
            QTimer::singleShot(25, this, &Popover::_keepPlace);
        return;
    }
    if (QGuiApplication::platformName() == QLatin1String("xcb") &&
        position() != m_wanted.topLeft() && m_placeTries++ < 2)
        setPosition(m_wanted.topLeft());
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

void Popover::toggleNow(const QRect &anchor) {
    if (isVisible())
        close();
    else
        showRelativeTo(anchor);
}

void Popover::keyPressEvent(QKeyEvent *event) {
    // Escape goes to the UI first (a sheet or a menu closes on it); unhandled, it closes the
    // popover. A plain window stays: closing it would end the program.
    event->ignore();
    QQuickView::keyPressEvent(event);
    if (!event->isAccepted() && event->key() == Qt::Key_Escape && m_mode == Mode::Popover) {
        event->accept();
        close();
    }
}

void Popover::exposeEvent(QExposeEvent *event) {
    // Told before the first frame is drawn, so the clock it shows is already current.
    _onScreenChanged();
    QQuickView::exposeEvent(event);
    if (m_mode == Mode::Popover && isExposed() && !m_onSway)
        _keepPlace();
}

void Popover::_onScreenChanged() {
    const bool onScreen = isVisible() && isExposed();
    if (onScreen)
        g_onScreen.insert(this);
    else
        g_onScreen.remove(this);
    if (onScreen != m_onScreen) {
        m_onScreen = onScreen;
        Q_EMIT onScreenChanged(onScreen);
    }
    // Only the software renderer leaves animations on Qt's plain timer; the threaded OpenGL
    // loop installs its own driver, which a second one may not replace.
    const QSGRendererInterface *renderer = rendererInterface();
    if (renderer && renderer->graphicsApi() == QSGRendererInterface::Software)
        holdAnimations(g_onScreen.isEmpty());
}

bool Popover::animationsHeld() {
    return g_stillDriver && g_held;
}

void Popover::_onActiveChanged() {
    if (!isActive() && isVisible()) {
        m_sinceFocusLoss.start();
        hide();
    }
}

} // namespace hourlune
