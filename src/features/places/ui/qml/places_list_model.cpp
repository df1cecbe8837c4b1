#include "places_list_model.h"

#include "features/places/bloc/places/places_bloc.h"

#include <QHash>
#include <QJSValue>
#include <QMetaMethod>
#include <QSet>
#include <algorithm>

namespace hourlune {

namespace {

// A QML `var` property holding a JS array reads back as a QJSValue.
QVariantList listOf(const QVariant &value) {
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant().toList();
    return value.toList();
}

QVariantMap mapOf(const QVariant &value) {
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant().toMap();
    return value.toMap();
}

} // namespace

PlacesListModel::Row PlacesListModel::Row::of(const PlaceEntity &place) {
    return Row{place.id, place.name.value_or(QString()),
               place.address ? place.address->description : QString(), place.timezone.location()};
}

PlacesListModel::PlacesListModel(QObject *parent)
    : QAbstractListModel(parent) {}

void PlacesListModel::setPlacesBloc(QObject *bloc) {
    if (bloc == m_bloc)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_bloc = bloc;
    m_places.clear();
    m_read = false;
    if (bloc) {
        // By name: stand-ins written in QML notify a change of `places` instead of a state.
        const int slot = metaObject()->indexOfMethod("reload()");
        for (const char *signal : {"stateChanged()", "placesChanged()"}) {
            const int index = bloc->metaObject()->indexOfSignal(signal);
            if (index >= 0)
                m_connections.append(connect(bloc, bloc->metaObject()->method(index), this,
                                             metaObject()->method(slot)));
        }
    }
    Q_EMIT placesBlocChanged();
    reload();
}

void PlacesListModel::reload() {
    QList<Row> next;
    if (auto *places = qobject_cast<PlacesBloc *>(m_bloc.data())) {
        const QList<PlaceEntity> &list = places->state().places;
        // Most states change something else (the clock's place, the permission).
        if (m_read && list.isSharedWith(m_places))
            return;
        m_places = list;
        next.reserve(list.size());
        for (const PlaceEntity &place : list)
            next.append(Row::of(place));
    } else if (m_bloc) {
        for (const QVariant &entry : listOf(m_bloc->property("places"))) {
            const QVariantMap map = mapOf(entry);
            next.append(Row{map.value(QStringLiteral("id")).toString(),
                            map.value(QStringLiteral("name")).toString(),
                            map.value(QStringLiteral("description")).toString(),
                            map.value(QStringLiteral("timezone")).toString()});
        }
    }
    m_read = true;
    // Ids are unique in the state; a stand-in's repeated id shows once.
    QSet<QString> seen;
    seen.reserve(next.size());
    next.removeIf([&seen](const Row &row) {
        if (row.id.isEmpty() || seen.contains(row.id))
            return true;
        seen.insert(row.id);
        return false;
    });
    const int before = count();
    if (!apply(std::move(next)))
        return;
    if (before != count())
        Q_EMIT countChanged();
    Q_EMIT rowsApplied();
}

bool PlacesListModel::apply(QList<Row> next) {
    bool changed = false;
    QSet<QString> nextIds;
    QHash<QString, qsizetype> nextAt;
    nextIds.reserve(next.size());
    nextAt.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i) {
        nextIds.insert(next[i].id);
        nextAt.insert(next[i].id, i);
    }

    // Rows that went away, in runs from the end.
    for (qsizetype i = m_rows.size() - 1; i >= 0;) {
        if (nextIds.contains(m_rows[i].id)) {
            --i;
            continue;
        }
        qsizetype first = i;
        while (first > 0 && !nextIds.contains(m_rows[first - 1].id))
            --first;
        changed = true;
        beginRemoveRows({}, int(first), int(i));
        m_rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first - 1;
    }

    // Where each remaining id is now; kept up to date as rows move, so a reorder of n rows
    // costs n lookups rather than n searches.
    QHash<QString, qsizetype> at;
    at.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        at.insert(m_rows[i].id, i);
    const auto reindex = [&](qsizetype from, qsizetype to) {
        for (qsizetype k = from; k <= to && k < m_rows.size(); ++k)
            at[m_rows[k].id] = k;
    };
    const auto update = [&](qsizetype i, const Row &row) {
        if (m_rows[i] == row)
            return;
        m_rows[i] = row;
        changed = true;
        const QModelIndex changed = index(int(i));
        Q_EMIT dataChanged(changed, changed);
    };

    for (qsizetype i = 0; i < next.size(); ++i) {
        if (i < m_rows.size() && m_rows[i].id == next[i].id) {
            update(i, next[i]);
            continue;
        }
        const auto found = at.constFind(next[i].id);
        // The row here was moved down (the wanted one is right after it): it goes down in one
        // move, rather than every row it passed coming up one by one.
        if (found != at.constEnd() && *found == i + 1 && nextAt.contains(m_rows[i].id)) {
            const qsizetype to = std::min(nextAt.value(m_rows[i].id), m_rows.size() - 1);
            changed = true;
            beginMoveRows({}, int(i), int(i), {}, int(to + 1));
            m_rows.move(i, to);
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
            m_rows.move(from, i);
            endMoveRows();
            reindex(i, from);
            update(i, next[i]);
            continue;
        }
        // A run of new rows.
        qsizetype end = i;
        while (end < next.size() && !at.contains(next[end].id))
            ++end;
        changed = true;
        beginInsertRows({}, int(i), int(end - 1));
        for (qsizetype k = i; k < end; ++k)
            m_rows.insert(k, next[k]);
        endInsertRows();
        reindex(i, m_rows.size() - 1);
        i = end - 1;
    }
    return changed;
}

int PlacesListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PlacesListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case PlaceIdRole:
        return row.id;
    case NameRole:
        return row.name;
    case DescriptionRole:
        return row.description;
    case TimezoneRole:
        return row.timezone;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlacesListModel::roleNames() const {
    return {{PlaceIdRole, "placeId"},
            {NameRole, "name"},
            {DescriptionRole, "description"},
            {TimezoneRole, "timezone"}};
}

int PlacesListModel::indexOf(const QString &placeId) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].id == placeId)
            return int(i);
    return -1;
}

QString PlacesListModel::placeIdAt(int row) const {
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : QString();
}

} // namespace hourlune
