#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <deque>
#include <exception>
#include <optional>
#include <vector>

namespace hourlune {

enum class LogLevel { Debug, Info, Warning, Error, Critical };

QString logLevelName(LogLevel level);

struct LogEntry {
    enum class Kind {
        Line,      // log / warning / error lines
        Error,     // a handled failure that is a programming error
        Exception, // a handled failure of any other kind
        Bloc,      // state-container events and changes
        Http,      // HTTP traffic
        Route,     // navigation
    };

    QDateTime time;
    LogLevel level = LogLevel::Debug;
    Kind kind = Kind::Line;
    QString message;
    QString errorText; // text of the failure, when there is one
    QString stack;
    QString details; // more text shown when the entry is opened (states of a change, HTTP body)
    std::exception_ptr error;
    bool onConsole = false; // already on standard error (Qt's own messages print themselves)
};

// Sees every handled failure before it is stored; the error-report forwarder is one.
class LogObserver {
public:
    virtual ~LogObserver() = default;
    virtual void onError(const LogEntry &entry) = 0;
    virtual void onException(const LogEntry &entry) = 0;
};

// The one in-memory log of the run, read by the in-app viewer. Standard output never gets any of
// it; standard error gets the entries from the console level up, when one is set.
class Log : public QObject {
    Q_OBJECT
public:
    static constexpr int kCapacity = 1000;

    static Log &instance();

    // Entries of this level and above also go to standard error, in Qt's message form (the
    // journal takes them from there). None by default: only the host program turns it on.
    static void setConsoleLevel(std::optional<LogLevel> level);
    static std::optional<LogLevel> consoleLevel();
    // Writes one line to standard error as Qt's default message handler would.
    static void writeToConsole(QtMsgType type, const QMessageLogContext &context,
                               const QString &message);

    void log(const QString &message, LogLevel level = LogLevel::Debug,
             std::exception_ptr error = nullptr);
    void warning(const QString &message);
    void error(const QString &message, std::exception_ptr error = nullptr,
               const QString &stack = {});
    // A caught failure: forwarded to the observers (error reporting), then kept for the viewer.
    void handle(std::exception_ptr error, const QString &stack = {});
    // Entries written by the adapters (state containers, HTTP, navigation).
    void add(LogEntry entry);

    void addObserver(LogObserver *observer);
    void removeObserver(LogObserver *observer);

    const std::deque<LogEntry> &entries() const { return m_entries; }
    void clear();

Q_SIGNALS:
    void entryAdded();
    void entryDropped(); // the oldest entry left to make room
    void cleared();

private:
    Log();

    std::deque<LogEntry> m_entries;
    std::vector<LogObserver *> m_observers;
};

} // namespace hourlune
