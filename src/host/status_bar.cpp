#include "host/status_bar.h"

#include "features/diagnostics/log.h"
#include "features/theme/system_appearance.h"
#include "features/updater/appcast.h"
#include "host/popover.h"
#include "widgets/clock_format.h"

#include <QApplication>
#include <QDesktopServices>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>

namespace hourlune {

namespace {

// A drawn variant that still answers with the theme name, so a StatusNotifierItem host can
// take the installed (tintable) icon while a legacy tray gets the pixels of the variant.
class TrayIconEngine : public QIconEngine {
public:
    TrayIconEngine(const QString &file, QString themeName)
        : m_icon(file)
        , m_themeName(std::move(themeName)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        m_icon.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return m_icon.pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return m_icon.pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return m_icon.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    QIconEngine *clone() const override { return new TrayIconEngine(*this); }
    QString key() const override { return QStringLiteral("HourluneTrayIcon"); }
    QString iconName() override { return m_themeName; }
    bool isNull() override { return m_icon.isNull(); }

private:
    QIcon m_icon;
    QString m_themeName;
};

} // namespace

QString StatusBarController::iconFile(bool darkPanel) {
    return darkPanel ? QStringLiteral(":/host/statusbar_icon_dark.svg")
                     : QStringLiteral(":/host/statusbar_icon_light.svg");
}

QIcon StatusBarController::icon(bool darkPanel) {
#ifdef Q_OS_MACOS
    // A template image: the menu bar tints it for its own appearance.
    Q_UNUSED(darkPanel)
    QIcon templateIcon(iconFile(false));
    templateIcon.setIsMask(true);
    return templateIcon;
#else
    const QString themeName = QString::fromLatin1(kThemeIconName);
    // Only an installed icon is named: a host that cannot find the name may show nothing.
    return QIcon(new TrayIconEngine(iconFile(darkPanel),
                                    QIcon::hasThemeIcon(themeName) ? themeName : QString()));
#endif
}

QString StatusBarController::toolTipText(const QDateTime &now) {
    return QStringLiteral("Hourlune — %1")
        .arg(ClockFormat::instance().text(now.toLocalTime().time()));
}

StatusBarController::StatusBarController(Popover &popover, SystemAppearance *appearance,
                                         QObject *parent)
    : QObject(parent)
    , m_popover(popover)
    , m_appearance(appearance)
    , m_now([] { return QDateTime::currentDateTime(); }) {
    m_statusBarMenu.setTitle(QStringLiteral("Status Bar Menu"));
    m_nameAction = m_statusBarMenu.addAction(QStringLiteral("Hourlune"));
    m_nameAction->setEnabled(false);
    m_statusBarMenu.addSeparator();
    m_exitAction = m_statusBarMenu.addAction(QString(), this, &StatusBarController::exit);
    _retranslate();
    // A session switched to another language retranslates every window, this menu too.
    m_statusBarMenu.installEventFilter(this);
    // The menu comes before the popover: a right click while the popover is open shows the
    // menu at once, instead of the focus change only closing the popover.
    connect(&m_statusBarMenu, &QMenu::aboutToShow, this, [this] {
        if (m_popover.isVisible())
            m_popover.close();
    });

    if (m_appearance)
        connect(m_appearance, &SystemAppearance::changed, this, &StatusBarController::_updateIcon);
    _updateIcon();

    m_toolTipTimer.setSingleShot(true);
    connect(&m_toolTipTimer, &QTimer::timeout, this, &StatusBarController::_updateToolTip);
    connect(&ClockFormat::instance(), &ClockFormat::changed, this,
            &StatusBarController::_updateToolTip);
    _updateToolTip();

    m_statusItem.setContextMenu(&m_statusBarMenu);
    connect(&m_statusItem, &QSystemTrayIcon::activated, this, &StatusBarController::_onActivated);
    m_statusItem.show();
}

void StatusBarController::setClock(std::function<QDateTime()> now) {
    m_now = std::move(now);
    _updateToolTip();
}

void StatusBarController::_updateIcon() {
    const bool dark = m_appearance && m_appearance->isDark();
    if (dark == m_darkPanelIcon && !m_statusItem.icon().isNull())
        return;
    m_darkPanelIcon = dark;
    m_statusItem.setIcon(icon(dark));
}

void StatusBarController::_updateToolTip() {
    const QDateTime now = m_now();
    m_statusItem.setToolTip(toolTipText(now));
    // Woken once a minute, just after the minute turns.
    const QTime time = now.toLocalTime().time();
    const int intoMinute = time.second() * 1000 + time.msec();
    m_toolTipTimer.start(60 * 1000 - intoMinute + 50);
}

void StatusBarController::_retranslate() {
    m_exitAction->setText(tr("Exit"));
    if (m_updateAction) {
        const QString text = tr("Hourlune %1 is available").arg(m_updateVersion);
        m_updateAction->setText(m_updateHasPage ? text + QStringLiteral("…") : text);
    }
}

bool StatusBarController::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_statusBarMenu && event->type() == QEvent::LanguageChange)
        _retranslate();
    return QObject::eventFilter(watched, event);
}

void StatusBarController::_onActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        Log::instance().log(QStringLiteral("Tray icon: left click"));
        togglePopover();
        break;
    case QSystemTrayIcon::Context:
        // The menu itself is shown by the tray.
        Log::instance().log(QStringLiteral("Tray icon: right click"));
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
    const QUrl page = item.pageUrl();
    if (!m_updateAction) {
        m_updateAction = new QAction(this);
        m_statusBarMenu.insertAction(m_statusBarMenu.actions().value(1), m_updateAction);
    }
    m_updateVersion = item.displayVersion;
    m_updateHasPage = page.isValid();
    _retranslate();
    m_updateAction->setEnabled(page.isValid());
    disconnect(m_updateAction, &QAction::triggered, nullptr, nullptr);
    if (page.isValid())
        connect(m_updateAction, &QAction::triggered, this,
                [page] { QDesktopServices::openUrl(page); });
    if (QSystemTrayIcon::supportsMessages())
        m_statusItem.showMessage(QStringLiteral("Hourlune"),
                                 tr("Hourlune %1 is available").arg(m_updateVersion));
}

} // namespace hourlune
