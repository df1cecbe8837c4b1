/*
 * Passes Qt's messages to the log at a matching level, on the log's own thread.
 */
#include "features/diagnostics/qt_messages.h"

#include "features/diagnostics/log.h"

#include <QMetaObject>
#include <QThread>
#include <cstdio>

namespace hourlune {

namespace {
// Qt's critical is not its worst level: it maps to Error, which leaves Critical for fatal
// messages.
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

void handler(QtMsgType type, const QMessageLogContext &, const QString &message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "%s\n", qPrintable(message));
        // Flushed before returning: Qt ends the process after a fatal message, so an entry queued
        // for the log might not be seen.
        std::fflush(stderr);
        return;
    }
    // The log lives on the UI thread; other threads hand their lines over.
    QObject *log = &Log::instance();
    if (QThread::currentThread() == log->thread()) {
        Log::instance().log(message, levelOf(type));
    } else {
        QMetaObject::invokeMethod(
            log, [message, type] { Log::instance().log(message, levelOf(type)); },
            Qt::QueuedConnection);
    }
}
} // namespace

void routeQtMessagesToLog() {
    qInstallMessageHandler(&handler);
}

} // namespace hourlune
