#include "host/app_delegate.h"

#include "application/providers/providers.h"
#include "features/diagnostics/log.h"
#include "features/main/bloc/app/app_bloc.h"
#include "features/updater/updater.h"
#include "host/popover.h"
#include "host/status_bar.h"
#include "shared/errors/failure.h"

#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QSystemTrayIcon>

#ifdef HOURLUNE_HAS_LAUNCH_AT_STARTUP
#include "host/launch_at_startup/launch_at_startup_channel.h"
#endif

namespace hourlune {

AppDelegate::AppDelegate(QUrl root, bool gallery, QObject *parent)
    : QObject(parent)
    , m_root(std::move(root))
    , m_gallery(gallery) {}

// Undoes the start-up backwards: the tray icon was built on the popover, so it goes first.
AppDelegate::~AppDelegate() {
    // The window goes before the engine that made its items.
    m_statusBar.reset();
    m_popover.reset();
    m_engine.reset();
}

QQmlEngine *AppDelegate::createEngineView() {
    m_engine = std::make_unique<QQmlEngine>();
    m_engine->setObjectName(QString::fromLatin1(kEngineName));
    // QML warnings reach the log through Qt's message handler (routeQtMessagesToLog), once.
    connect(m_engine.get(), &QQmlEngine::quit, qApp, &QCoreApplication::quit);
#ifdef HOURLUNE_HAS_LAUNCH_AT_STARTUP
    installLaunchAtStartupChannel();
#endif
    return m_engine.get();
}

void AppDelegate::applicationDidFinishLaunching() {
    QQmlEngine *engine = createEngineView();
    const bool tray = !m_gallery && QSystemTrayIcon::isSystemTrayAvailable();
    if (!m_gallery && !tray) {
        Log::instance().log(
            QStringLiteral("No system tray is available: Hourlune opens as a normal window"),
            LogLevel::Warning);
    }
    m_popover =
        std::make_unique<Popover>(engine, tray ? Popover::Mode::Popover : Popover::Mode::Window);
    connect(m_popover.get(), &Popover::firstFrameShown, this, &AppDelegate::firstFrameShown);
    m_popover->setSource(m_root);
    if (m_popover->status() == QQuickView::Error) {
        QStringList errors;
        for (const QQmlError &error : m_popover->errors())
            errors << error.toString();
        Log::instance().handle(
            std::make_exception_ptr(Failure(QStringLiteral("The interface could not be loaded: ") +
                                            errors.join(QLatin1Char('\n')))));
    }

    // The clock ticks only while the popover is on screen: hidden, nothing would show a tick.
    if (Providers *providers = Providers::of(engine)) {
        QPointer<AppBloc> clock(providers->appBloc());
        if (clock) {
            clock->setTicking(m_popover->isOnScreen());
            connect(m_popover.get(), &Popover::onScreenChanged, this, [clock](bool onScreen) {
                if (clock)
                    clock->setTicking(onScreen);
            });
        }
    }

    if (!tray) {
        // The window is the whole program here: closing it ends the run.
        QGuiApplication::setQuitOnLastWindowClosed(true);
        m_popover->showRelativeTo({});
        Q_EMIT launched();
        return;
    }
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_statusBar = std::make_unique<StatusBarController>(*m_popover);
    connect(&Updater::instance(), &Updater::updateAvailable, m_statusBar.get(),
            &StatusBarController::offerUpdate);
    if (m_openAtLaunch)
        m_popover->showRelativeTo(anchor());
    Q_EMIT launched();
}

QRect AppDelegate::anchor() const {
    // A tray that does not report where its icon is (a StatusNotifierItem host) gives no rect.
    return m_statusBar ? m_statusBar->statusItem().geometry() : QRect();
}

void AppDelegate::showPopover() {
    if (!m_popover) {
        m_openAtLaunch = true;
        return;
    }
    // Already on screen, it is brought to the front rather than placed again.
    if (m_popover->isVisible()) {
        m_popover->raise();
        m_popover->requestActivate();
        return;
    }
    m_popover->showRelativeTo(anchor());
}

void AppDelegate::togglePopover() {
    if (!m_popover) {
        // Two early toggles cancel out: false, true, false.
        m_openAtLaunch = !m_openAtLaunch;
        return;
    }
    // Without a tray the window is the only way in: it is brought up, never hidden.
    if (m_popover->mode() == Popover::Mode::Window) {
        showPopover();
        return;
    }
    m_popover->toggleNow(anchor());
}

} // namespace hourlune
