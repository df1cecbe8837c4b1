#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>
#include <algorithm>

namespace hourlune {

// A list model whose rows each carry a unique key. applyRows() brings the rows to a new list
// with runs of removals and insertions, single moves and changes, so a view keeps the delegates
// (and their state) of the rows that stay, and a reorder of n rows costs n lookups.
class KeyedListModel : public QAbstractListModel {
protected:
    using QAbstractListModel::QAbstractListModel;

    // `keyOf(row)` names a row; `same(a, b)` is false when a kept row changed, which is then
    // announced for `changedRoles` (all roles when empty). False when nothing changed.
    template <typename Row, typename KeyOf, typename Same>
    bool applyRows(QList<Row> &rows, const QList<Row> &next, KeyOf keyOf, Same same,
                   const QList<int> &changedRoles = {}) {
        bool changed = false;
        QHash<QString, qsizetype> nextAt;
        nextAt.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i)
            nextAt.insert(keyOf(next[i]), i);

        // Rows that went away, in runs from the end.
        for (qsizetype i = rows.size() - 1; i >= 0;) {
            if (nextAt.contains(keyOf(rows[i]))) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !nextAt.contains(keyOf(rows[first - 1])))
                --first;
            changed = true;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }

        // Where each remaining key is now, kept up to date as rows move.
        QHash<QString, qsizetype> at;
        at.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            at.insert(keyOf(rows[i]), i);
        const auto reindex = [&](qsizetype from, qsizetype to) {
            for (qsizetype k = from; k <= to && k < rows.size(); ++k)
                at[keyOf(rows[k])] = k;
        };
        const auto update = [&](qsizetype i, const Row &row) {
            if (same(rows[i], row))
                return;
            rows[i] = row;
            changed = true;
            const QModelIndex where = index(int(i));
            Q_EMIT dataChanged(where, where, changedRoles);
        };

        for (qsizetype i = 0; i < next.size(); ++i) {
            if (i < rows.size() && keyOf(rows[i]) == keyOf(next[i])) {
                update(i, next[i]);
                continue;
            }
            const auto found = at.constFind(keyOf(next[i]));
            // The row here was moved down (the wanted one is right after it): it goes down in
            // one move, rather than every row it passed coming up one by one.
            if (found != at.constEnd() && *found == i + 1) {
                const qsizetype to = std::min(nextAt.value(keyOf(rows[i])), rows.size() - 1);
                changed = true;
                beginMoveRows({}, int(i), int(i), {}, int(to + 1));
                rows.move(i, to);
                endMoveRows();
                reindex(i, to);
                update(i, next[i]);
                continue;
            }
            if (found != at.constEnd()) {
                const qsizetype from = *found;
                // Rows before i are final: the row is further down; it comes up to i.
                changed = true;
                beginMoveRows({}, int(from), int(from), {}, int(i));
                rows.move(from, i);
                endMoveRows();
                reindex(i, from);
                update(i, next[i]);
                continue;
            }
            // A run of new rows.
            qsizetype end = i;
            while (end < next.size() && !at.contains(keyOf(next[end])))
                ++end;
            changed = true;
            beginInsertRows({}, int(i), int(end - 1));
            for (qsizetype k = i; k < end; ++k)
                rows.insert(k, next[k]);
            endInsertRows();
            reindex(i, rows.size() - 1);
            i = end - 1;
        }
        return changed;
    }
};

} // namespace hourlune
