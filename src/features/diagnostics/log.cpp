/*
 * Keeps the run's log entries in a bounded queue tied to one thread, normally the application's.
 * Messages and failures become a LogEntry and end in add, which hands itself over to that thread
 * when called from another, then stores the entry and signals. A handled failure passes the
 * observers first; entries made through log, warning and error skip them.
 */
#include "features/diagnostics/log.h"

#include "shared/errors/failure.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <algorithm>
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

Log &Log::instance() {
    static Log log;
    return log;
}

// Without an application object the log stays on the thread that made it, and handle and add
// compare against that thread.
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

// Rethrows to learn the type: std::out_of_range counts as a programming error through
// std::logic_error, std::runtime_error does not. The pointer must not be null, which handle checks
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
    // Set here because the observers see the entry before add would stamp it.
    entry.time = QDateTime::currentDateTime();
    // Observers first, so a report goes out even if the viewer never looks.
    const auto observers = m_observers;
    // Walks a copy, so an observer that adds or removes observers during its call does not
    // invalidate the loop.
    for (LogObserver *observer : observers) {
        if (entry.kind == LogEntry::Kind::Error)
            observer->onError(entry);
        else
            observer->onException(entry);
    }
    add(std::move(entry));
}

void Log::add(LogEntry entry) {
    // Stamped before the hand-over, so a worker's entry keeps the time it was logged, not the time
    // it was stored.
    if (!entry.time.isValid())
        entry.time = QDateTime::currentDateTime();
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(
            this, [this, entry = std::move(entry)]() mutable { add(std::move(entry)); },
            Qt::QueuedConnection);
        return;
    }
    m_entries.push_back(std::move(entry));
    // A 1001st entry pushes the oldest out. entryDropped comes before entryAdded, the order
    // LogModel needs to keep its row count right.
    if (m_entries.size() > static_cast<size_t>(kCapacity)) {
        m_entries.pop_front();
        Q_EMIT entryDropped();
    }
    Q_EMIT entryAdded();
}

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
