#pragma once

#include <QObject>
#include <QRect>
#include <QUrl>
#include <memory>

class QQmlEngine;

namespace hourlune {

class Popover;
class StatusBarController;

// Owns everything native: the UI engine, the popover that shows it and the tray icon.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr const char *kEngineName = "hourlune_statusbar";

    // `root` is the QML file the window shows; `gallery` opens it in a normal window, no tray.
    explicit AppDelegate(QUrl root, bool gallery = false, QObject *parent = nullptr);
    ~AppDelegate() override;

    // The last start-up step: builds the engine and the window, then the tray icon.
    void applicationDidFinishLaunching();

    Popover *popover() const { return m_popover.get(); }

    // Requests from a second start or a shortcut. Before launching has finished they decide
    // whether the popover opens once it exists.
    void showPopover();
    void togglePopover();

Q_SIGNALS:
    void launched();
    void firstFrameShown();

private:
    QQmlEngine *createEngineView();
    QRect anchor() const;

    QUrl m_root;
    bool m_gallery;
    bool m_openAtLaunch = false;
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<Popover> m_popover;
    std::unique_ptr<StatusBarController> m_statusBar;
};

} // namespace hourlune
