#pragma once

#include "features/main/bloc/app/wall_clock.h"

#include <QDateTime>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <memory>

namespace hourlune {

class Popover;
struct AppcastItem;

// The icon in the system tray: a left click opens or closes the popover, a right click shows
// the menu "Hourlune" (disabled), a separator and "Exit". The icon carries its own contrast (white
// hands on a dark disc with a white rim), so it reads on light and dark panels whatever the
// app's scheme; its tooltip names the app and the local time.
class StatusBarController : public QObject {
    Q_OBJECT
public:
    // The theme name StatusNotifierItem hosts look the icon up by (installed by the package);
    // hosts that tint find its "-symbolic" form under the same name.
    static constexpr const char *kThemeIconName = "org.hourlune.Hourlune-tray";

    // Who shows the menu on a right click. The XEmbed tray and hosts speaking DBusMenu show the
    // native menu themselves; a StatusNotifierItem host without DBusMenu (swaybar) only calls
    // ContextMenu, and then the app shows the same menu itself.
    enum class ContextMenuBy { Tray, App };

    explicit StatusBarController(Popover &popover, QObject *parent = nullptr);

    QSystemTrayIcon &statusItem() { return m_statusItem; }
    QMenu &statusBarMenu() { return m_statusBarMenu; }

    void togglePopover();
    void exit();
    // Offers a newer release: a notification and a menu entry that opens its page.
    void offerUpdate(const AppcastItem &item);

    // The icon by file and as a tray icon (its pixels, and the theme name once installed).
    static QString iconFile();
    static QIcon icon();

    // Whether the tray in use is a StatusNotifierItem host (so a right click arrives only as
    // a request for the menu); tests set it.
    static bool trayIsStatusNotifierHost();
    void setContextMenuBy(ContextMenuBy by) { m_contextMenuBy = by; }
    // Shows the menu for a host's request: at the pointer where the window system tells where
    // it is, else next to the popover, opened for it (Wayland tells a client nothing outside
    // its own windows).
    void showContextMenu(bool pointerKnown = pointerIsKnown());
    static bool pointerIsKnown();
    // Tests: the themed menu shown in the popover (none before the first time).
    QObject *themedMenu() const;

    // "Hourlune — 14:05" for that moment in the local zone, in the app's time format.
    static QString toolTipText(const QDateTime &now);
    // How the tooltip stays current. The XEmbed tray shows the icon window's own tooltip, asked
    // for when the pointer rests on it: the text is made then, and nothing wakes the app while
    // it sits in the tray. A StatusNotifierItem host shows the last text it was sent, so that
    // one is sent again on every minute boundary.
    enum class ToolTipBy { Request, Minute };
    void setToolTipBy(ToolTipBy by);
    ToolTipBy toolTipBy() const { return m_toolTipBy; }
    // The clock the tooltip reads: with ToolTipBy::Minute its alarm is set again on every
    // minute boundary, when the wall clock is set and when the system's zone changes (tests
    // give their own).
    void setWallClock(std::unique_ptr<WallClock> clock);
    WallClock &wallClock() { return *m_clock; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onActivated(QSystemTrayIcon::ActivationReason reason);
    void _updateToolTip();
    void _retranslate();

    Popover &m_popover;
    QMenu m_statusBarMenu;
    QAction *m_nameAction = nullptr;
    QAction *m_exitAction = nullptr;
    QSystemTrayIcon m_statusItem;
    QAction *m_updateAction = nullptr;
    QString m_updateVersion;
    bool m_updateHasPage = false;
    ContextMenuBy m_contextMenuBy = ContextMenuBy::Tray;
    QPointer<QObject> m_themedMenu;
    std::unique_ptr<WallClock> m_clock;
    ToolTipBy m_toolTipBy = ToolTipBy::Minute;
};

} // namespace hourlune
