/*
 * Feeds Qt's messages into Log through an installed handler, which may run on any thread. Ordinary
 * messages are printed if the console level allows and then stored; fatal ones are printed but not
 * stored, since the process is about to end.
 */
#include "features/diagnostics/qt_messages.h"

#include "features/diagnostics/log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace hourlune {

namespace {
std::atomic<bool> g_openingWindowSystem{false};

LogLevel levelOf(QtMsgType type) {
    switch (type) {
    case QtDebugMsg:
        return LogLevel::Debug;
    case QtInfoMsg:
        return LogLevel::Info;
    case QtWarningMsg:
        return LogLevel::Warning;
    case QtCriticalMsg:
        return LogLevel::Error;
    case QtFatalMsg:
        return LogLevel::Critical;
    }
    return LogLevel::Debug;
}

void handler(QtMsgType type, const QMessageLogContext &context, const QString &message) {
    const std::optional<LogLevel> console = Log::consoleLevel();
    // Compares mapped levels because QtMsgType values aren't in order of severity. With the
    // console at Warning, a QtInfoMsg is only stored, while a QtWarningMsg is printed here and
    // marked so that Log::add doesn't print it again.
    const bool printed = type == QtFatalMsg || (console && levelOf(type) >= *console);
    if (printed)
        Log::writeToConsole(type, context, message);
    if (type == QtFatalMsg) {
        if (g_openingWindowSystem) {
            std::fputs("Hourlune cannot start: the window system could not be opened.\n", stderr);
            std::fflush(stderr);
            // Ends at once, without running static destructors or atexit handlers.
            std::_Exit(1);
        }
        return; // Qt aborts next
    }
    LogEntry entry;
    entry.level = levelOf(type);
    entry.message = message;
    entry.onConsole = printed;
    // The log lives on the UI thread; Log::add hands other threads' lines over.
    Log::instance().add(std::move(entry));
}
} // namespace

QtMessageHandler routeQtMessagesToLog() {
    return qInstallMessageHandler(&handler);
}

void setOpeningWindowSystem(bool opening) {
    g_openingWindowSystem = opening;
}

} // namespace hourlune
