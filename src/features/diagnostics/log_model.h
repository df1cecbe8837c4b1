#pragma once

#include <QAbstractListModel>

namespace hourlune {

class Log;

// The log for the in-app viewer, newest entry last; follows the log as it grows and drops.
class LogModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        TimeRole = Qt::UserRole + 1,
        TimeTextRole,
        LevelRole,
        KindRole,
        MessageRole,
        ErrorTextRole,
        StackRole,
        DetailsRole,
    };

    explicit LogModel(QObject *parent = nullptr);
    LogModel(Log &log, QObject *parent);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The whole text of one entry, for copying.
    Q_INVOKABLE QString textAt(int row) const;
    // Every entry, oldest first, one after the other: what "Copy all" puts on the clipboard.
    Q_INVOKABLE QString allText() const;
    Q_INVOKABLE void clear();

Q_SIGNALS:
    void countChanged();

private:
    Log &m_log;
    int m_rows = 0;
};

} // namespace hourlune
