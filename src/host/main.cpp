/*
 * Takes the program from its arguments to the event loop, in an order the later steps rely on. The
 * command line and the display are checked while a plain exit status can still be returned, and
 * the environment is adjusted before QApplication reads it. Next the single-instance claim decides
 * whether this process goes on at all, and only then are the renderer, the delegate and the
 * startup coroutine set up. This run's own request and those of later starts share one handler.
 */
#include "build_config.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/qt_messages.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/settings/services/app_service.h"
#include "host/app_delegate.h"
#include "host/command_line.h"
#include "host/graphics.h"
#include "host/input_guard.h"
#include "host/popover.h"
#include "host/single_instance.h"
#include "host/termination.h"
#include "main/start.h"

#include <QApplication>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <optional>
#include <qcoro/qcorotask.h>
#include <variant>

// The QML module's plugin is linked statically; this reference keeps it in the program and
// registers it with Qt.
Q_IMPORT_QML_PLUGIN(HourlunePlugin)

int main(int argc, char *argv[]) {
    hourlune::routeQtMessagesToLog();
    QCoreApplication::setApplicationName(QString::fromLatin1(hourlune::build::kAppName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(hourlune::build::kAppName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(hourlune::build::kVersion));

    // Everything about the command line is settled before a window system is looked at.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const auto parsed = hourlune::parseCommandLine(arguments);
    if (const int *status = std::get_if<int>(&parsed))
        return *status;
    const hourlune::CommandLine &commandLine = std::get<hourlune::CommandLine>(parsed);
    // Warnings and errors also go to standard error, where the session's journal reads them.
    hourlune::Log::setConsoleLevel(commandLine.verbose ? hourlune::LogLevel::Debug
                                                       : hourlune::LogLevel::Warning);
    if (const QString missing = hourlune::missingDisplay(commandLine.platform);
        !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }

    hourlune::guardInputMethodWithoutKeyboard();
    // The flag is up just for the constructor, which ends the process itself when no platform
    // plugin can be loaded.
    hourlune::setOpeningWindowSystem(true);
    QApplication app(argc, argv);
    hourlune::setOpeningWindowSystem(false);
    // The popover comes and goes while the process keeps waiting for requests, so closing a window
    // must not end it.
    QApplication::setQuitOnLastWindowClosed(false);

    // The toolkit's own controls (menus, scroll bars) take the theme through the Material style.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const bool showGallery = commandLine.gallery;
    using Request = hourlune::SingleInstance::Request;
    const Request request = commandLine.request;
    // A second start hands its request to the running Hourlune and ends.
    hourlune::SingleInstance instance;
    // The gallery skips the claim, so it can run beside a Hourlune that is already open.
    if (!showGallery && !instance.claim()) {
        if (instance.forward(request))
            return 0;
        std::fputs("Hourlune is already running but does not answer.\n", stderr);
        return 1;
    }
    hourlune::quitOnTermination();
    hourlune::chooseSceneGraphBackend();
    hourlune::AppDelegate delegate(QUrl(showGallery ? QStringLiteral("qrc:/Hourlune/Gallery.qml")
                                                    : QStringLiteral("qrc:/Hourlune/Main.qml")),
                                   showGallery);

    // The callback holds the delegate by reference, which works because the delegate lives in main
    // until the event loop has returned.
    auto steps = hourlune::StartSteps::defaults(
        commandLine.envFile, [&delegate] { delegate.applicationDidFinishLaunching(); },
        &hourlune::AppService::setupLaunchAtStart);

    // bench_startup measures up to the first frame of the popover, opened at once.
    if (qEnvironmentVariableIsSet("HOURLUNE_BENCH")) {
        // Flushed at once, since standard output is buffered when it goes to a pipe and the reader
        // is timing this line.
        QObject::connect(&delegate, &hourlune::AppDelegate::firstFrameShown, [] {
            std::fputs("first-frame\n", stdout);
            std::fflush(stdout);
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, [] {
            std::printf("qml-place-maps %llu\n",
                        static_cast<unsigned long long>(hourlune::PlacesBloc::qmlMapCount()));
            std::fflush(stdout);
        });
        delegate.showPopover();
    }

    auto onRequest = [&delegate](Request request) {
        if (request == Request::Show)
            delegate.showPopover();
        else
            delegate.togglePopover(); // a plain second start too
    };
    QObject::connect(&instance, &hourlune::SingleInstance::requested, &delegate, onRequest);
    // A plain Start by this process opens nothing here, whereas the same request from a second
    // process toggles the popover.
    if (request != Request::Start)
        onRequest(request);

    // Stays empty while startup is still running. The coroutine may finish before the event loop
    // exists, when QCoreApplication::exit has no effect, so a failure that early is caught by the
    // test below and returns 1; a later one ends the loop with the same status.
    std::optional<bool> started;
    QCoro::connect(hourlune::runStartup(std::move(steps)), &app, [&](bool ok) {
        started = ok;
        if (!ok)
            QCoreApplication::exit(1);
    });
    if (started.has_value() && !*started)
        return 1;
    return app.exec();
}
