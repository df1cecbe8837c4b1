#pragma once

#include <QElapsedTimer>
#include <QQuickView>

namespace hourlune {

// The window that holds the whole UI. With a tray it is a frameless 360x640 popover under the
// icon that hides when it loses focus or on Escape; without one it is an ordinary window. On a
// screen whose free area is lower than that it keeps its width and is as high as the area
// (its lists scroll; the dial and the tab bar stay).
class Popover : public QQuickView {
    Q_OBJECT
public:
    static constexpr QSize kSize{360, 640};
    // Lower than this the popover is not made: the area cannot be that small.
    static constexpr int kMinimumHeight = 240;

    enum class Mode { Popover, Window };

    Popover(QQmlEngine *engine, Mode mode);
    ~Popover() override;

    Mode mode() const { return m_mode; }
    bool isShown() const { return isVisible(); }

    // Shows the popover under `anchor` (the icon's geometry). Without a valid anchor (a tray
    // that does not tell where its icons are, or a keyboard shortcut) it goes to the corner of
    // the pointer's screen nearest the panel.
    void showRelativeTo(const QRect &anchor);
    void close();
    // A left click on the icon. The click that just took the focus away (and so hid the
    // popover) does not open it again.
    void toggle(const QRect &anchor);
    // A request from outside (a shortcut): opens or closes it, whatever happened just before.
    void toggleNow(const QRect &anchor);

    // Where the popover goes for an icon at `anchor` on a screen whose free area is `available`
    // (as high as `size`, or as the area where that is lower).
    static QRect placement(const QRect &anchor, const QRect &available, QSize size = kSize);
    // Where it goes without an icon: the corner of the free area on the panel's side (the edge
    // where `available` is inset from `screen` nearest the pointer; the top when there is none),
    // on the pointer's half of that side.
    static QRect cornerPlacement(const QRect &screen, const QRect &available, QPoint pointer,
                                 QSize size = kSize);

    // Where it was last put, the output or screen it was put on and that one's free area (the
    // window system may not tell where it really is: Wayland does not).
    QRect placedAt() const { return m_wanted; }
    QRect placedIn() const { return m_wantedScreen; }
    QRect placedWithin() const { return m_wantedArea; }

    // Whether Qt Quick's animations are held still (no popover is on screen).
    static bool animationsHeld();

    // Whether this popover is shown and exposed (an unmapped or hidden one is not).
    bool isOnScreen() const { return m_onScreen; }

Q_SIGNALS:
    void firstFrameShown();
    void onScreenChanged(bool onScreen);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void exposeEvent(QExposeEvent *event) override;

private:
    void _onActiveChanged();
    void _onScreenChanged();
    // Where a window manager that placed the popover elsewhere (xfwm4 with two monitors) or one
    // that tells nothing (sway) is told to put it, after it maps.
    void _keepPlace();

    QRect m_wanted;
    QRect m_wantedScreen;
    QRect m_wantedArea;
    bool m_onSway = false;
    int m_placeTries = 0;

    Mode m_mode;
    QElapsedTimer m_sinceFocusLoss;
    bool m_framed = false;
    bool m_onScreen = false;
};

} // namespace hourlune
