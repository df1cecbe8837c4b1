/*
 * Collects entries from the run in one bounded in-memory queue and echoes them to standard error
 * when a console level is set. The logging calls build a LogEntry and end in add, which stamps,
 * prints, stores and signals. Failures given to handle pass through the observers first. The queue
 * and the observer list have no lock: add and handle re-post themselves to the thread the Log
 * belongs to, while the other members touch them directly. Only the console level is atomic,
 * because it is read from other threads.
 */
#include "features/diagnostics/log.h"

#include "features/diagnostics/redact.h"
#include "shared/errors/failure.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace hourlune {

QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return QStringLiteral("debug");
    case LogLevel::Info:
        return QStringLiteral("info");
    case LogLevel::Warning:
        return QStringLiteral("warning");
    case LogLevel::Error:
        return QStringLiteral("error");
    case LogLevel::Critical:
        return QStringLiteral("critical");
    }
    return {};
}

namespace {
// Lies below every LogLevel (Debug is 0), so it can't be mistaken for a real level.
constexpr int kConsoleOff = -1;
// Read by Qt's message handler on any thread.
std::atomic<int> g_consoleLevel{kConsoleOff};

// Error and Critical share QtCriticalMsg; QtFatalMsg is left out because it stands for messages Qt
// aborts after.
QtMsgType messageType(LogLevel level) {
    switch (level) {
    case LogLevel::Debug:
        return QtDebugMsg;
    case LogLevel::Info:
        return QtInfoMsg;
    case LogLevel::Warning:
        return QtWarningMsg;
    case LogLevel::Error:
    case LogLevel::Critical:
        return QtCriticalMsg;
    }
    return QtDebugMsg;
}

// Message "Load failed" with error text "timeout" prints "Load failed: timeout". Entries from
// handle carry the same text in both fields, so it is printed once.
void printEntry(const LogEntry &entry) {
    QString text = entry.message;
    if (!entry.errorText.isEmpty() && entry.errorText != entry.message)
        text += (text.isEmpty() ? QString() : QStringLiteral(": ")) + entry.errorText;
    // The app's own lines carry its name where Qt's carry their category.
    const QMessageLogContext context(nullptr, 0, nullptr, "hourlune");
    Log::writeToConsole(messageType(entry.level), context, redact(text));
}
} // namespace

void Log::setConsoleLevel(std::optional<LogLevel> level) {
    g_consoleLevel = level ? static_cast<int>(*level) : kConsoleOff;
}

std::optional<LogLevel> Log::consoleLevel() {
    // Read once, so the check and the cast see the same value even if another thread changes the
    // level in between.
    const int level = g_consoleLevel;
    if (level == kConsoleOff)
        return std::nullopt;
    return static_cast<LogLevel>(level);
}

void Log::writeToConsole(QtMsgType type, const QMessageLogContext &context,
                         const QString &message) {
    // qFormatLogMessage follows QT_MESSAGE_PATTERN, as Qt's own handler does.
    const QByteArray line = qFormatLogMessage(type, context, message).toLocal8Bit();
    std::fprintf(stderr, "%s\n", line.constData());
    std::fflush(stderr);
}

Log &Log::instance() {
    static Log log;
    return log;
}

Log::Log() {
    // Made by whoever logs first, perhaps a worker: it belongs with the application.
    if (auto *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

void Log::log(const QString &message, LogLevel level, std::exception_ptr error) {
    LogEntry entry;
    entry.level = level;
    entry.message = message;
    if (error) {
        entry.error = error;
        entry.errorText = describeException(error);
    }
    add(std::move(entry));
}

void Log::warning(const QString &message) {
    log(message, LogLevel::Warning);
}

void Log::error(const QString &message, std::exception_ptr error, const QString &stack) {
    LogEntry entry;
    entry.level = LogLevel::Error;
    entry.message = message;
    entry.stack = stack;
    if (error) {
        entry.error = error;
        entry.errorText = describeException(error);
    }
    add(std::move(entry));
}

// Rethrowing is how the type behind an exception_ptr is found; std::invalid_argument, for example,
// counts through its base std::logic_error. The pointer must not be null, which handle checks
// first.
static bool isProgrammingError(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::logic_error &) {
        return true;
    } catch (...) {
        return false;
    }
}

void Log::handle(std::exception_ptr error, const QString &stack) {
    if (!error)
        return;
    // Workers (reply parsing, mapping) may log: entries and observers live on the UI thread.
    if (QThread::currentThread() != thread()) {
        // The captured exception_ptr keeps the exception alive until the queued call runs.
        QMetaObject::invokeMethod(
            this, [this, error, stack] { handle(error, stack); }, Qt::QueuedConnection);
        return;
    }
    LogEntry entry;
    entry.level = LogLevel::Error;
    entry.kind = isProgrammingError(error) ? LogEntry::Kind::Error : LogEntry::Kind::Exception;
    entry.error = error;
    entry.errorText = describeException(error);
    entry.message = entry.errorText;
    entry.stack = stack;
    entry.time = QDateTime::currentDateTime();
    // Observers first, so a report goes out even if the viewer never looks.
    const auto observers = m_observers;
    // Loops over a copy, so an observer may add or remove observers from its callback without
    // invalidating the iteration.
    for (LogObserver *observer : observers) {
        if (entry.kind == LogEntry::Kind::Error)
            observer->onError(entry);
        else
            observer->onException(entry);
    }
    add(std::move(entry));
}

void Log::add(LogEntry entry) {
    // Stamped before the thread hop, so a worker's line keeps the time it was logged rather than
    // the time it was delivered.
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTime();
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, entry = std::move(entry)]() mutable { add(std::move(entry)); },
            Qt::QueuedConnection);
        return;
    }
    // Printing has to come before the entry is moved into the queue below.
    if (!entry.onConsole) {
        const std::optional<LogLevel> console = consoleLevel();
        if (console && entry.level >= *console)
            printEntry(entry);
    }
    m_entries.push_back(std::move(entry));
    // The 1001st entry pushes out the oldest. entryDropped is emitted before entryAdded, and by
    // then the queue already holds the new entry.
    if (m_entries.size() > static_cast<size_t>(kCapacity)) {
        m_entries.pop_front();
        Q_EMIT entryDropped();
    }
    Q_EMIT entryAdded();
}

// Adding the same observer twice has no effect. The log doesn't own observers, so each must be
// removed before it is destroyed.
void Log::addObserver(LogObserver *observer) {
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void Log::removeObserver(LogObserver *observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer),
                      m_observers.end());
}

void Log::clear() {
    m_entries.clear();
    Q_EMIT cleared();
}

} // namespace hourlune
