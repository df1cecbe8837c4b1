#include "host/status_bar.h"

#include "features/diagnostics/log.h"
#include "features/updater/appcast.h"
#include "host/popover.h"
#include "widgets/clock_format.h"

#include <QApplication>
#include <QCursor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDesktopServices>
#include <QEvent>
#include <QIconEngine>
#include <QPainter>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSvgRenderer>

namespace hourlune {

namespace {

// A drawn variant that still answers with the theme name, so a StatusNotifierItem host can
// take the installed (tintable) icon while a legacy tray gets the pixels of the variant.
// Draws the icon's SVG straight into what the tray paints: no QPixmapCache entry, whose ageing
// timer would wake the app 30 s after every repaint of the tray.
class TrayIconEngine : public QIconEngine {
public:
    TrayIconEngine(const QString &file, QString themeName)
        : m_renderer(std::make_shared<QSvgRenderer>(file))
        , m_themeName(std::move(themeName)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override {
        const QSize fitted = actualSize(rect.size(), QIcon::Normal, QIcon::Off);
        QRect box(QPoint(), fitted);
        box.moveCenter(rect.center());
        m_renderer->render(painter, box);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode, QIcon::State, qreal scale) override {
        const QSize pixels = actualSize(size, QIcon::Normal, QIcon::Off) * scale;
        if (pixels.isEmpty())
            return {};
        QPixmap drawn(pixels);
        drawn.fill(Qt::transparent);
        {
            QPainter painter(&drawn);
            m_renderer->render(&painter, QRectF(QPointF(), QSizeF(pixels)));
        }
        drawn.setDevicePixelRatio(scale);
        return drawn;
    }
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override {
        const QSize natural = m_renderer->defaultSize();
        return natural.isEmpty() ? size : natural.scaled(size, Qt::KeepAspectRatio);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}};
    }
    QIconEngine *clone() const override { return new TrayIconEngine(*this); }
    QString key() const override { return QStringLiteral("HourluneTrayIcon"); }
    QString iconName() override { return m_themeName; }
    bool isNull() override { return !m_renderer->isValid(); }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
    QString m_themeName;
};

} // namespace

QString StatusBarController::iconFile() {
    return QStringLiteral(":/host/statusbar_icon.svg");
}

QIcon StatusBarController::icon() {
#ifdef Q_OS_MACOS
    // A template image: the menu bar tints it for its own appearance.
    QIcon templateIcon(iconFile());
    templateIcon.setIsMask(true);
    return templateIcon;
#else
    const QString themeName = QString::fromLatin1(kThemeIconName);
    // Only an installed icon is named: a host that cannot find the name may show nothing.
    return QIcon(
        new TrayIconEngine(iconFile(), QIcon::hasThemeIcon(themeName) ? themeName : QString()));
#endif
}

bool StatusBarController::trayIsStatusNotifierHost() {
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // The same test Qt makes when it picks the D-Bus tray over the XEmbed one.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() && bus.interface() &&
           bus.interface()->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher"));
#else
    return false;
#endif
}

QString StatusBarController::toolTipText(const QDateTime &now) {
    return QStringLiteral("Hourlune — %1")
        .arg(ClockFormat::instance().text(now.toLocalTime().time()));
}

StatusBarController::StatusBarController(Popover &popover, QObject *parent)
    : QObject(parent)
    , m_popover(popover)
    , m_contextMenuBy(trayIsStatusNotifierHost() ? ContextMenuBy::App : ContextMenuBy::Tray) {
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

    m_statusItem.setIcon(icon());

    // The tray shows the tooltip while the popover is hidden too.
    m_toolTipBy = trayIsStatusNotifierHost() ? ToolTipBy::Minute : ToolTipBy::Request;
    m_statusItem.installEventFilter(this);
    setWallClock(WallClock::system());
    connect(&ClockFormat::instance(), &ClockFormat::changed, this,
            &StatusBarController::_updateToolTip);

    m_statusItem.setContextMenu(&m_statusBarMenu);
    connect(&m_statusItem, &QSystemTrayIcon::activated, this, &StatusBarController::_onActivated);
    m_statusItem.show();
}

void StatusBarController::setWallClock(std::unique_ptr<WallClock> clock) {
    m_clock = std::move(clock);
    connect(m_clock.get(), &WallClock::alarm, this, &StatusBarController::_updateToolTip);
    connect(m_clock.get(), &WallClock::jumped, this, &StatusBarController::_updateToolTip);
    connect(m_clock.get(), &WallClock::zoneChanged, this, &StatusBarController::_updateToolTip);
    _updateToolTip();
}

void StatusBarController::setToolTipBy(ToolTipBy by) {
    m_toolTipBy = by;
    if (by == ToolTipBy::Request)
        m_clock->clearAlarm();
    _updateToolTip();
}

void StatusBarController::_updateToolTip() {
    const QDateTime now = m_clock->now();
    m_statusItem.setToolTip(toolTipText(now));
    // Woken once a minute, just after the minute turns.
    if (m_toolTipBy == ToolTipBy::Minute)
        m_clock->setAlarm(WallClock::nextMinute(now));
}

// Rebuilds the texts from stored state, so it can run at any time after the exit action exists.
// The update entry is skipped until offerUpdate has created it, and its text ends in an ellipsis
// just when there is a page to open.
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
    // The XEmbed icon window hands its tooltip request to the tray icon before showing its text.
    if (watched == &m_statusItem && event->type() == QEvent::ToolTip &&
        m_toolTipBy == ToolTipBy::Request)
        _updateToolTip();
    return QObject::eventFilter(watched, event);
}

void StatusBarController::_onActivated(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        Log::instance().log(QStringLiteral("Tray icon: left click"));
        togglePopover();
        break;
    case QSystemTrayIcon::Context:
        Log::instance().log(QStringLiteral("Tray icon: right click"));
        // The XEmbed tray and DBusMenu hosts have shown the native menu already.
        if (m_contextMenuBy == ContextMenuBy::App)
            showContextMenu();
        break;
    default:
        break;
    }
}

namespace {
// The menu in the app's theme, inside the popover: its entries are the native menu's actions,
// read again at each opening (an update offer, another language).
constexpr const char *kThemedMenu = R"(import QtQuick
import Hourlune
AppMenu {
    id: menu
    objectName: "trayMenu"
    property var actions: []
    property Component entry: AppMenuItem {}
    property Component separator: AppMenuSeparator {}
    // `width`, `height`: the popover's, which its root item may not have taken yet.
    function openWith(list, fromRight, fromBottom, width, height) {
        while (count > 0)
            takeItem(0).destroy();
        for (const action of list) {
            if (action.separator) {
                addItem(separator.createObject(null, {theme: menu.theme}));
                continue;
            }
            const item = entry.createObject(null, {text: action.text, enabled: action.enabled});
            item.triggered.connect(() => action.action.trigger());
            addItem(item);
        }
        popup(fromRight ? width - implicitWidth - 8 : 8,
              fromBottom ? height - implicitHeight - 8 : 8);
        currentIndex = -1;
        focusItem(list.findIndex(action => !action.separator && action.enabled));
    }
}
)";
} // namespace

bool StatusBarController::pointerIsKnown() {
    // Through XWayland the X server too sees the pointer only over X windows.
    return QGuiApplication::platformName() != QLatin1String("wayland") &&
           !qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

void StatusBarController::showContextMenu(bool pointerKnown) {
    if (pointerKnown) {
        m_statusBarMenu.popup(QCursor::pos());
        return;
    }
    // Where the pointer is stays unknown, and a window of its own would land anywhere: the
    // popover opens and the menu shows in it, at the corner nearest the panel.
    if (!m_popover.isVisible())
        m_popover.showRelativeTo(m_statusItem.geometry());
    QQuickItem *root = m_popover.contentItem();
    QQmlEngine *engine = m_popover.engine();
    if (!root || !engine)
        return;
    if (!m_themedMenu) {
        QQmlComponent component(engine);
        component.setData(kThemedMenu, QUrl(QStringLiteral("qrc:/Hourlune/TrayMenu.qml")));
        QObject *made = component.create();
        if (!made) {
            Log::instance().warning(QStringLiteral("The tray menu could not be made: ") +
                                    component.errorString());
            return;
        }
        made->setParent(root);
        made->setProperty("parent", QVariant::fromValue(root));
        m_themedMenu = made;
    }
    QVariantList actions;
    for (QAction *action : m_statusBarMenu.actions()) {
        actions << QVariantMap{{QStringLiteral("separator"), action->isSeparator()},
                               {QStringLiteral("text"), action->text()},
                               {QStringLiteral("enabled"), action->isEnabled()},
                               {QStringLiteral("action"), QVariant::fromValue<QObject *>(action)}};
    }
    // The corner nearest the panel: the popover's side of the screen, the panel's edge (where
    // the free area is inset most).
    const QRect at = m_popover.placedAt();
    const QRect in = m_popover.placedIn();
    const QRect free = m_popover.placedWithin();
    const bool fromRight = at.center().x() >= in.center().x();
    const bool fromBottom = in.bottom() - free.bottom() > free.top() - in.top();
    QMetaObject::invokeMethod(m_themedMenu, "openWith", Q_ARG(QVariant, QVariant(actions)),
                              Q_ARG(QVariant, QVariant(fromRight)),
                              Q_ARG(QVariant, QVariant(fromBottom)),
                              Q_ARG(QVariant, QVariant(m_popover.width())),
                              Q_ARG(QVariant, QVariant(m_popover.height())));
}

QObject *StatusBarController::themedMenu() const {
    return m_themedMenu;
}

void StatusBarController::togglePopover() {
    // Uses toggle rather than toggleNow because the click may just have hidden the popover by
    // taking its focus. A tray that reports no geometry gives an invalid rectangle, which sends
    // the popover to a screen corner.
    m_popover.toggle(m_statusItem.geometry());
}

void StatusBarController::exit() {
    QApplication::quit();
}

void StatusBarController::offerUpdate(const AppcastItem &item) {
    const QUrl page = item.pageUrl();
    if (!m_updateAction) {
        m_updateAction = new QAction(this);
        // Index 1 is the separator after the name, so the entry lands between the two. The action
        // is inserted once; a later offer changes its text and target.
        m_statusBarMenu.insertAction(m_statusBarMenu.actions().value(1), m_updateAction);
    }
    // Both fields must be set before _retranslate, which builds the entry's text from them.
    // Without a valid page the entry stays visible but disabled.
    m_updateVersion = item.displayVersion;
    m_updateHasPage = page.isValid();
    _retranslate();
    m_updateAction->setEnabled(page.isValid());
    // Drops the connection of an earlier offer; otherwise one click would open the old page as
    // well as the new one.
    disconnect(m_updateAction, &QAction::triggered, nullptr, nullptr);
    if (page.isValid())
        connect(m_updateAction, &QAction::triggered, this,
                [page] { QDesktopServices::openUrl(page); });
    if (QSystemTrayIcon::supportsMessages())
        m_statusItem.showMessage(QStringLiteral("Hourlune"),
                                 tr("Hourlune %1 is available").arg(m_updateVersion));
}

} // namespace hourlune
