/*
 * Keeps the rows of the places list in step with their source. `setPlacesBloc` ties the source's
 * signals to `reload`, which builds the new rows, drops empty and repeated ids and hands them to
 * `apply`; the inherited `applyRows` then compares them with `m_rows` by id. The getters and
 * lookups read only `m_rows`, so they see the outcome of the last reload.
 */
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
    // Unwrapped to a plain variant first, so an array from QML and a list from C++ are read the
    // same way.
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

// A place without a name or an address gets empty texts, so the delegates need no null case.
PlacesListModel::Row PlacesListModel::Row::of(const PlaceEntity &place) {
    return Row{place.id, place.name.value_or(QString()),
               place.address ? place.address->description : QString(), place.timezone.location()};
}

PlacesListModel::PlacesListModel(QObject *parent)
    : KeyedListModel(parent) {}

void PlacesListModel::setPlacesBloc(QObject *bloc) {
    if (bloc == m_bloc)
        return;
    // Without this the former source would go on triggering reloads of the new one.
    for (const QMetaObject::Connection &connection : std::as_const(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_bloc = bloc;
    m_places.clear();
    m_read = false;
    // A source may have either signal or both; one it lacks has index -1 and is skipped. `reload`
    // must stay known to the meta-object system under exactly this signature, or the slot lookup
    // fails.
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
    // A null or destroyed source enters neither branch, so `next` stays empty and the rows are
    // cleared.
    if (auto *places = qobject_cast<PlacesBloc *>(m_bloc.data())) {
        const QList<PlaceEntity> &list = places->state().places;
        // Most states change something else (the clock's place, the permission).
        if (m_read && list.isSharedWith(m_places))
            return;
        // `isSharedWith` compares the storage, not the elements. Holding this copy makes a later
        // edit of the state's list detach into new storage, so shared storage means unchanged
        // places. `m_read` covers the first read: two empty lists can count as shared, and the
        // rows of a former source would then stay.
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
        // The first row with an id wins: ids a, b, a leave a, b. Keying the rows by id depends on
        // this.
        if (row.id.isEmpty() || seen.contains(row.id))
            return true;
        seen.insert(row.id);
        return false;
    });
    // Taken before `apply`, which changes `m_rows` and with it `count()`.
    const int before = count();
    if (!apply(std::move(next)))
        return;
    // A pure move or a changed name leaves the count alone, so only `rowsApplied` follows.
    if (before != count())
        Q_EMIT countChanged();
    Q_EMIT rowsApplied();
}

bool PlacesListModel::apply(QList<Row> next) {
    // The id decides which row is the same one; full equality decides whether that row has
    // changed. A renamed place thus keeps its row.
    return applyRows(
        m_rows, next, [](const Row &row) { return row.id; },
        [](const Row &a, const Row &b) { return a == b; });
}

int PlacesListModel::rowCount(const QModelIndex &parent) const {
    // A valid parent is a row, and rows of a flat list have no children.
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
    // The names delegates use for the roles. The id is "placeId", since `id` is reserved in QML.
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
    // The range is tested first, so -1 from `indexOf` can be passed straight in and gives an empty
    // text.
    return row >= 0 && row < m_rows.size() ? m_rows[row].id : QString();
}

} // namespace hourlune
