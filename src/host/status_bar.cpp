#include "host/status_bar.h"

#include "features/updater/appcast.h"
#include "host/popover.h"

#include <QApplication>
#include <QDesktopServices>
#include <cstdio>

namespace hourlune {

QIcon StatusBarController::icon() {
    QIcon icon(QStringLiteral(":/host/statusbar_icon.svg"));
    // Tinted by the system where it can (a template image on macOS).
    icon.setIsMask(true);
    return icon;
}

StatusBarController::StatusBarController(Popover &popover, QObject *parent)
    : QObject(parent)
    , m_popover(popover) {
    m_statusBarMenu.setTitle(QStringLiteral("Status Bar Menu"));
    QAction *name = m_statusBarMenu.addAction(QStringLiteral("Hourlune"));
    name->setEnabled(false);
    m_statusBarMenu.addSeparator();
    m_statusBarMenu.addAction(QStringLiteral("Exit"), this, &StatusBarController::exit);

    m_statusItem.setIcon(icon());
    m_statusItem.setToolTip(QStringLiteral("Hourlune"));
    m_statusItem.setContextMenu(&m_statusBarMenu);
    connect(&m_statusItem, &QSystemTrayIcon::activated, this, &StatusBarController::_onActivated);
    m_statusItem.show();
}

void StatusBarController::_onActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        togglePopover();
        break;
    case QSystemTrayIcon::Context:
        // The menu itself is shown by the tray.
        std::puts("Right click!");
        std::fflush(stdout);
        break;
    default:
        break;
    }
}

void StatusBarController::togglePopover() {
    m_popover.toggle(m_statusItem.geometry());
}

void StatusBarController::exit() {
    QApplication::quit();
}

void StatusBarController::offerUpdate(const AppcastItem &item) {
    const QString text = QStringLiteral("Hourlune %1 is available").arg(item.displayVersion);
    const QUrl page = item.pageUrl();
    if (!m_updateAction) {
        m_updateAction = new QAction(this);
        m_statusBarMenu.insertAction(m_statusBarMenu.actions().value(1), m_updateAction);
    }
    m_updateAction->setText(page.isValid() ? text + QStringLiteral("…") : text);
    m_updateAction->setEnabled(page.isValid());
    disconnect(m_updateAction, &QAction::triggered, nullptr, nullptr);
    if (page.isValid())
        connect(m_updateAction, &QAction::triggered, this,
                [page] { QDesktopServices::openUrl(page); });
    if (QSystemTrayIcon::supportsMessages())
        m_statusItem.showMessage(QStringLiteral("Hourlune"), text);
}

} // namespace hourlune
