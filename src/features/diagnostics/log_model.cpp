/*
 * Presents the log as list rows and as text to copy. The entries stay in Log; the model holds a
 * row count of its own and moves it in step with the log's signals, because Qt's views must be
 * told before and after the count changes. data and textAt read entries by row index, and clear
 * goes through the log, whose signal then resets the rows.
 */
#include "features/diagnostics/log_model.h"

#include "features/diagnostics/log.h"

namespace hourlune {

namespace {
QString kindName(LogEntry::Kind kind) {
    switch (kind) {
    case LogEntry::Kind::Line:
        return QStringLiteral("line");
    case LogEntry::Kind::Error:
        return QStringLiteral("error");
    case LogEntry::Kind::Exception:
        return QStringLiteral("exception");
    case LogEntry::Kind::Bloc:
        return QStringLiteral("bloc");
    case LogEntry::Kind::Http:
        return QStringLiteral("http");
    case LogEntry::Kind::Route:
        return QStringLiteral("route");
    }
    return {};
}
} // namespace

LogModel::LogModel(QObject *parent)
    : LogModel(Log::instance(), parent) {}

// m_rows starts at what the log already holds, since no signal will tell of those entries. The log
// must outlive the model, which keeps a reference to it.
LogModel::LogModel(Log &log, QObject *parent)
    : QAbstractListModel(parent)
    , m_log(log)
    , m_rows(static_cast<int>(log.entries().size())) {
    // The log keeps at most its capacity: an add past it drops the oldest first.
    connect(&m_log, &Log::entryDropped, this, [this] {
        if (m_rows == 0)
            return;
        // No countChanged here: Log::add sends entryAdded right after, so a full log goes from
        // 1000 rows to 999 and back with one notice.
        beginRemoveRows({}, 0, 0);
        --m_rows;
        endRemoveRows();
    });
    connect(&m_log, &Log::entryAdded, this, [this] {
        const int size = static_cast<int>(m_log.entries().size());
        // Nothing to insert when an earlier call already covered this entry. One call adds
        // whatever rows are missing: 3 rows and 5 entries insert rows 3 to 4.
        if (size <= m_rows)
            return;
        beginInsertRows({}, m_rows, size - 1);
        m_rows = size;
        endInsertRows();
        Q_EMIT countChanged();
    });
    connect(&m_log, &Log::cleared, this, [this] {
        beginResetModel();
        m_rows = 0;
        endResetModel();
        Q_EMIT countChanged();
    });
}

int LogModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_rows;
}

QVariant LogModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows)
        return {};
    const LogEntry &entry = m_log.entries()[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case MessageRole:
        return entry.message;
    case TimeRole:
        return entry.time;
    case TimeTextRole:
        return entry.time.toString(QStringLiteral("HH:mm:ss.zzz"));
    case LevelRole:
        return logLevelName(entry.level);
    case KindRole:
        return kindName(entry.kind);
    case ErrorTextRole:
        return entry.errorText;
    case StackRole:
        return entry.stack;
    case DetailsRole:
        return entry.details;
    default:
        return {};
    }
}

QHash<int, QByteArray> LogModel::roleNames() const {
    return {
        {TimeRole, "time"},   {TimeTextRole, "timeText"}, {LevelRole, "level"},
        {KindRole, "kind"},   {MessageRole, "message"},   {ErrorTextRole, "errorText"},
        {StackRole, "stack"}, {DetailsRole, "details"},
    };
}

QString LogModel::textAt(int row) const {
    if (row < 0 || row >= m_rows)
        return {};
    const LogEntry &entry = m_log.entries()[static_cast<size_t>(row)];
    QStringList parts{entry.time.toString(Qt::ISODateWithMs) + QLatin1Char(' ') +
                      logLevelName(entry.level).toUpper() + QLatin1Char(' ') + entry.message};
    // A handled failure carries its error text as its message too, so "boom" appears once, in the
    // first line, and not again below it.
    for (const QString &more : {entry.errorText, entry.details, entry.stack}) {
        if (!more.isEmpty() && more != entry.message)
            parts << more;
    }
    return parts.join(QLatin1Char('\n'));
}

QString LogModel::allText() const {
    QStringList entries;
    entries.reserve(m_rows);
    for (int row = 0; row < m_rows; ++row)
        entries << textAt(row);
    return entries.join(QLatin1Char('\n'));
}

void LogModel::clear() {
    m_log.clear();
}

} // namespace hourlune
