/*
 * Takes the program from the command line to the event loop: Qt is set up, the options choose
 * between the normal UI and the gallery, and an AppDelegate is built for that QML page. The
 * startup steps, handed a callback into the delegate, then run as a coroutine whose result decides
 * whether the program goes on or ends with 1. The delegate and `started` are captured by
 * reference, so both have to live until exec returns.
 */
#include "build_config.h"
#include "features/diagnostics/qt_messages.h"
#include "features/settings/services/app_service.h"
#include "host/app_delegate.h"
#include "host/popover.h"
#include "main/start.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <optional>
#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

int main(int argc, char *argv[]) {
    hourlune::routeQtMessagesToLog();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(hourlune::build::kAppName));
    QApplication::setOrganizationName(QString::fromLatin1(hourlune::build::kAppName));
    QApplication::setApplicationVersion(QString::fromLatin1(hourlune::build::kVersion));
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A world clock in the system tray."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption envFile(QStringLiteral("env-file"),
                                     QStringLiteral("Read the environment from <file>."),
                                     QStringLiteral("file"));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Open the widget gallery in a window."));
    parser.addOption(envFile);
    parser.addOption(gallery);
    // Ends the process itself for --help, --version and unknown options, so nothing below runs
    // then.
    parser.process(app);

    const bool showGallery = parser.isSet(gallery);
    hourlune::AppDelegate delegate(QUrl(showGallery ? QStringLiteral("qrc:/Hourlune/Gallery.qml")
                                                    : QStringLiteral("qrc:/Hourlune/Main.qml")),
                                   showGallery);

    auto steps = hourlune::StartSteps::defaults(
        parser.value(envFile), [&delegate] { delegate.applicationDidFinishLaunching(); },
        &hourlune::AppService::setupLaunchAtStart);

    // bench_startup measures up to the first frame of the popover, opened at once.
    if (qEnvironmentVariableIsSet("HOURLUNE_BENCH")) {
        QObject::connect(&delegate, &hourlune::AppDelegate::firstFrameShown, [] {
            std::fputs("first-frame\n", stdout);
            // Piped stdout is block-buffered: without the flush the line would not reach the
            // reader until the buffer filled or the program ended.
            std::fflush(stdout);
        });
        QObject::connect(&delegate, &hourlune::AppDelegate::launched,
                         [&delegate] { delegate.popover()->showRelativeTo({}); });
    }

    std::optional<bool> started;
    QCoro::connect(hourlune::runStartup(std::move(steps)), &app, [&](bool ok) {
        started = ok;
        if (!ok)
            QCoreApplication::exit(1);
    });
    // QCoreApplication::exit has no effect before the event loop runs. A startup that failed at
    // once, inside connect, therefore returns its code here; a later failure ends exec through the
    // callback.
    if (started.has_value() && !*started)
        return 1;
    return app.exec();
}
