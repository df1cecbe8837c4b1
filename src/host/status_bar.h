#pragma once

#include <QDateTime>
#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <functional>

namespace hourlune {

class Popover;
class SystemAppearance;
struct AppcastItem;

// The icon in the system tray: a left click opens or closes the popover, a right click shows
// the menu "Hourlune" (disabled), a separator and "Exit". The icon follows the desktop's colour
// scheme (a light glyph on dark panels, a dark one on light panels); its tooltip names the app
// and the local time.
class StatusBarController : public QObject {
    Q_OBJECT
public:
    // The theme name StatusNotifierItem hosts look the icon up by (installed by the package).
    static constexpr const char *kThemeIconName = "org.hourlune.Hourlune-symbolic";

    // `appearance` tells whether the desktop is dark; none: always the light-panel icon.
    explicit StatusBarController(Popover &popover, SystemAppearance *appearance = nullptr,
                                 QObject *parent = nullptr);

    QSystemTrayIcon &statusItem() { return m_statusItem; }
    QMenu &statusBarMenu() { return m_statusBarMenu; }

    void togglePopover();
    void exit();
    // Offers a newer release: a notification and a menu entry that opens its page.
    void offerUpdate(const AppcastItem &item);

    // The icon for a dark (light glyph) or light (dark glyph) panel, by file and as an icon.
    static QString iconFile(bool darkPanel);
    static QIcon icon(bool darkPanel);
    bool showsDarkPanelIcon() const { return m_darkPanelIcon; }

    // "Hourlune — 14:05" for that moment in the local zone, in the app's time format.
    static QString toolTipText(const QDateTime &now);
    // Tests: where the local time comes from, and the timer that keeps the tooltip current.
    void setClock(std::function<QDateTime()> now);
    QTimer &toolTipTimer() { return m_toolTipTimer; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _onActivated(QSystemTrayIcon::ActivationReason reason);
    void _updateIcon();
    void _updateToolTip();
    void _retranslate();

    Popover &m_popover;
    QPointer<SystemAppearance> m_appearance;
    QMenu m_statusBarMenu;
    QAction *m_nameAction = nullptr;
    QAction *m_exitAction = nullptr;
    QSystemTrayIcon m_statusItem;
    QAction *m_updateAction = nullptr;
    QString m_updateVersion;
    bool m_updateHasPage = false;
    bool m_darkPanelIcon = false;
    std::function<QDateTime()> m_now;
    QTimer m_toolTipTimer;
};

} // namespace hourlune
