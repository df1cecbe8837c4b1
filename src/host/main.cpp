#include "build_config.h"
#include "features/diagnostics/qt_messages.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/settings/services/app_service.h"
#include "host/app_delegate.h"
#include "host/graphics.h"
#include "host/popover.h"
#include "host/single_instance.h"
#include "host/termination.h"
#include "main/start.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QQuickStyle>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>
#include <optional>
#include <qcoro/qcorotask.h>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

namespace {
// Answers that are only text (--version, --help) need no display.
bool onlyText(int argc, char *argv[]) {
    for (int i = 1; i < argc; ++i) {
        const QByteArrayView arg(argv[i]);
        if (arg == "--version" || arg == "-v" || arg == "--help" || arg == "-h" ||
            arg == "--help-all" || arg == "-?")
            return true;
    }
    return false;
}
} // namespace

int main(int argc, char *argv[]) {
    hourlune::routeQtMessagesToLog();
    QCoreApplication::setApplicationName(QString::fromLatin1(hourlune::build::kAppName));
    QCoreApplication::setOrganizationName(QString::fromLatin1(hourlune::build::kAppName));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(hourlune::build::kVersion));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A world clock in the system tray."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption envFile(QStringLiteral("env-file"),
                                     QStringLiteral("Read the environment from <file>."),
                                     QStringLiteral("file"));
    const QCommandLineOption gallery(QStringLiteral("gallery"),
                                     QStringLiteral("Open the widget gallery in a window."));
    const QCommandLineOption toggle(
        QStringLiteral("toggle"),
        QStringLiteral("Open or close the popover (of the running Hourlune, if there is one)."));
    const QCommandLineOption show(
        QStringLiteral("show"),
        QStringLiteral("Open the popover (of the running Hourlune, if there is one)."));
    parser.addOption(envFile);
    parser.addOption(gallery);
    parser.addOption(toggle);
    parser.addOption(show);
    if (onlyText(argc, argv)) {
        QCoreApplication text(argc, argv);
        parser.process(text); // prints and exits
        return 0;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    parser.process(app);

    // The toolkit's own controls (menus, scroll bars) take the theme through the Material style.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const bool showGallery = parser.isSet(gallery);
    using Request = hourlune::SingleInstance::Request;
    const Request request = parser.isSet(show)     ? Request::Show
                            : parser.isSet(toggle) ? Request::Toggle
                                                   : Request::Start;
    // A second start hands its request to the running Hourlune and ends.
    hourlune::SingleInstance instance;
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

    auto steps = hourlune::StartSteps::defaults(
        parser.value(envFile), [&delegate] { delegate.applicationDidFinishLaunching(); },
        &hourlune::AppService::setupLaunchAtStart);

    // bench_startup measures up to the first frame of the popover, opened at once.
    if (qEnvironmentVariableIsSet("HOURLUNE_BENCH")) {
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
    if (request != Request::Start)
        onRequest(request);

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
