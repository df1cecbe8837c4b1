#pragma once

#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>

namespace hourlune {

class Popover;
struct AppcastItem;

// The icon in the system tray: a left click opens or closes the popover, a right click shows
// the menu "Hourlune" (disabled), a separator and "Exit".
class StatusBarController : public QObject {
    Q_OBJECT
public:
    explicit StatusBarController(Popover &popover, QObject *parent = nullptr);

    QSystemTrayIcon &statusItem() { return m_statusItem; }
    QMenu &statusBarMenu() { return m_statusBarMenu; }

    void togglePopover();
    void exit();
    // Offers a newer release: a notification and a menu entry that opens its page.
    void offerUpdate(const AppcastItem &item);

    static QIcon icon();

private:
    void _onActivated(QSystemTrayIcon::ActivationReason reason);

    Popover &m_popover;
    QMenu m_statusBarMenu;
    QSystemTrayIcon m_statusItem;
    QAction *m_updateAction = nullptr;
};

} // namespace hourlune
