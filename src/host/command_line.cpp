/*
 * Turns the program's arguments into settings or an exit code, and tells whether a graphical start
 * is possible. parseCommandLine() registers its own options together with Qt's, then deals with
 * mistakes, help and version in that order before it fills a CommandLine; an int in the result
 * means the run is over, with its text already printed. missingDisplay() judges a platform choice,
 * such as the one parsed here, against the environment and gives an error text, or an empty string
 * when nothing stands in the way.
 */
#include "host/command_line.h"

#include "build_config.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

namespace hourlune {

namespace {

// A non-null value does two jobs: it makes the parser consume an argument after the option, and it
// is the placeholder shown by --help-all.
struct QtOption {
    const char *name;
    const char *value; // nullptr for a switch
};

// The options QGuiApplication, QApplication and the xcb platform take out of argv themselves.
constexpr QtOption kQtOptions[] = {
    {"platform", "name[:options]"},
    {"platformpluginpath", "path"},
    {"platformtheme", "name"},
    {"plugin", "name"},
    {"qwindowgeometry", "geometry"},
    {"geometry", "geometry"},
    {"qwindowtitle", "title"},
    {"title", "title"},
    {"qwindowicon", "icon"},
    {"icon", "icon"},
    {"display", "display"},
    {"name", "name"},
    {"visual", "id"},
    {"session", "id"},
    {"style", "style"},
    {"stylesheet", "file"},
    {"qmljsdebugger", "options"},
    {"reverse", nullptr},
    {"testability", nullptr},
    {"widgetcount", nullptr},
    {"nograb", nullptr},
    {"dograb", nullptr},
};

// Text is converted to the locale's encoding for the terminal, and flushed because output to a
// pipe or file may otherwise sit in the buffer.
void print(std::FILE *stream, const QString &text) {
    std::fputs(text.toLocal8Bit().constData(), stream);
    std::fflush(stream);
}

// The 2 sets a usage mistake apart from the 0 that help and version return.
int mistake(const QString &what) {
    print(stderr, QStringLiteral("hourlune: %1 See hourlune --help.\n").arg(what));
    return 2;
}

} // namespace

std::variant<CommandLine, int> parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    // Qt's own options are single-dash words (-platform, -session): read them as such.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QStringLiteral("A world clock in the system tray."));
    const QCommandLineOption help = parser.addHelpOption();
    // addHelpOption() registers --help-all too but returns the option for --help, so this object
    // serves only as a handle for isSet(). It stays out of addOptions(), where the name would be a
    // duplicate.
    const QCommandLineOption helpAll(QStringLiteral("help-all"));
    const QCommandLineOption version = parser.addVersionOption();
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
    const QCommandLineOption verbose(
        QStringLiteral("verbose"),
        QStringLiteral("Write debug lines to standard error too, not only warnings and errors."));
    parser.addOptions({envFile, gallery, toggle, show, verbose});
    // Qt's options must be known here in case they are still among the arguments. Without its
    // value name, "-platform xcb" would leave "xcb" as a positional argument, which is refused
    // further down.
    for (const QtOption &qt : kQtOptions) {
        QCommandLineOption option(QString::fromLatin1(qt.name), QString(),
                                  qt.value ? QString::fromLatin1(qt.value) : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    // parse() returns failure where process() would end the program itself. As this comes first,
    // an unknown option beside --help gives the error and not the help.
    if (!parser.parse(arguments))
        return mistake(parser.errorText());
    if (parser.isSet(help) || parser.isSet(helpAll)) {
        QString text = parser.helpText();
        // Qt puts this literal placeholder in the usage line when no application object exists
        // yet.
        text.replace(QStringLiteral("<executable_name>"), QStringLiteral("hourlune"));
        if (parser.isSet(helpAll)) {
            text += QStringLiteral("\nQt's options, handled by Qt:\n");
            for (const QtOption &qt : kQtOptions) {
                // Gives lines such as "  -platform <name[:options]>" for an option with a value
                // and "  -reverse" for a switch.
                text += QStringLiteral("  -") + QString::fromLatin1(qt.name);
                if (qt.value)
                    text += QStringLiteral(" <%1>").arg(QString::fromLatin1(qt.value));
                text += u'\n';
            }
        }
        text += QStringLiteral("\nSee man hourlune.\n");
        print(stdout, text);
        return 0;
    }
    if (parser.isSet(version)) {
        print(stdout, QStringLiteral("%1 %2\n").arg(QString::fromLatin1(build::kAppName),
                                                    QString::fromLatin1(build::kVersion)));
        return 0;
    }
    // No positional arguments are accepted; the first one is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return mistake(
            QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().first()));

    CommandLine line;
    line.envFile = parser.value(envFile);
    line.gallery = parser.isSet(gallery);
    line.verbose = parser.isSet(verbose);
    // With both options given, show wins over toggle; with neither, the request is a plain start.
    line.request = parser.isSet(show)     ? SingleInstance::Request::Show
                   : parser.isSet(toggle) ? SingleInstance::Request::Toggle
                                          : SingleInstance::Request::Start;
    // A missing or empty platform leaves the field at its default instead of storing an empty
    // choice.
    if (!parser.value(QStringLiteral("platform")).isEmpty())
        line.platform = parser.value(QStringLiteral("platform"));
    return line;
}

QString missingDisplay(const QString &platform) {
    // The argument takes precedence over the environment variable. If both are empty the loop
    // below has nothing to look at, and a display is taken to be needed.
    const QString chosen = platform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : platform;
    // Qt tries each of a ';' list in turn; only the desktop ones need a display.
    bool needsDisplay = true;
    // One candidate that works without a display is enough: "wayland;xcb" needs one, while
    // "xcb;offscreen" does not.
    for (const QString &candidate : chosen.split(u';', Qt::SkipEmptyParts)) {
        // Options after the colon are cut off, so "xcb:option" is judged as "xcb". The prefix test
        // also covers names such as "wayland-egl".
        const QString name = candidate.section(u':', 0, 0).trimmed();
        if (name != QLatin1String("xcb") && !name.startsWith(QLatin1String("wayland")))
            needsDisplay = false;
    }
    if (!needsDisplay)
        return {};
    // Either variable is enough, whichever platform was chosen. This looks at the setting and does
    // not try to connect.
    if (!qEnvironmentVariable("DISPLAY").isEmpty() ||
        !qEnvironmentVariable("WAYLAND_DISPLAY").isEmpty())
        return {};
    // Wayland clients fall back to the compositor's default socket.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // The socket's presence in the runtime directory counts as a display even with both variables
    // unset.
    if (!runtime.isEmpty() &&
        QFileInfo::exists(QDir(runtime).filePath(QStringLiteral("wayland-0"))))
        return {};
    return QStringLiteral("Hourlune cannot start: there is no display (neither DISPLAY nor "
                          "WAYLAND_DISPLAY is set); it runs in a graphical session.");
}

} // namespace hourlune
