#pragma once

#include <QElapsedTimer>
#include <QQuickView>

namespace hourlune {

// The window that holds the whole UI. With a tray it is a frameless 360x640 popover under the
// icon that hides when it loses focus; without one it is an ordinary window.
class Popover : public QQuickView {
    Q_OBJECT
public:
    static constexpr QSize kSize{360, 640};

    enum class Mode { Popover, Window };

    Popover(QQmlEngine *engine, Mode mode);

    Mode mode() const { return m_mode; }
    bool isShown() const { return isVisible(); }

    // Shows the popover attached to `anchor` (the icon's geometry), kept on that screen.
    void showRelativeTo(const QRect &anchor);
    void close();
    // A left click on the icon.
    void toggle(const QRect &anchor);

    // Where the popover goes for an icon at `anchor` on a screen whose free area is `available`.
    static QRect placement(const QRect &anchor, const QRect &available, QSize size = kSize);

Q_SIGNALS:
    void firstFrameShown();

private:
    void _onActiveChanged();

    Mode m_mode;
    QElapsedTimer m_sinceFocusLoss;
    bool m_framed = false;
};

} // namespace hourlune
