/*
 * Flattens the friends and requests of a state object into keyed list rows. reload() is the
 * centre: it asks readLoaded() whether real data can be shown, takes typed lists from a UserBloc
 * or plain maps from another object's properties, lets buildRows() make the complete new list, and
 * passes that to apply(), which updates m_rows by key. The counts and the loaded flag follow the
 * rows, and their signals go out after the rows have changed. Changing the source object or the
 * number of skeleton rows also goes through reload().
 */
#include "friends_list_model.h"

#include "features/user/bloc/user/user_bloc.h"

#include <QJSValue>
#include <QMetaMethod>
#include <QSet>

namespace hourlune {

namespace {

const QString kFriend = QStringLiteral("friend");
const QString kRequest = QStringLiteral("request");
const QString kSkeleton = QStringLiteral("skeleton");
const QString kEmpty = QStringLiteral("empty");
const QString kRequestsTitle = QStringLiteral("requestsTitle");

// A QML `var` property holding a JS array reads back as a QJSValue.
QVariantList listOf(const QVariant &value) {
    if (value.canConvert<QJSValue>() && value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant().toList();
    return value.toList();
}

// Array entries may be wrapped as QJSValue too. Anything that is not a map comes out empty, has no
// id and is skipped by buildRows().
QVariantMap mapOf(const QVariant &value) {
    if (value.userType() == qMetaTypeId<QJSValue>())
        return value.value<QJSValue>().toVariant().toMap();
    return value.toMap();
}

} // namespace

bool FriendsListModel::Row::sameData(const Row &other) const {
    if (entity && other.entity)
        return *entity == *other.entity;
    return userMap() == other.userMap();
}

const QVariantMap &FriendsListModel::Row::userMap() const {
    // Converting an entity is put off until a view or caller asks for the map, then kept in the
    // mutable members. Rows created with mapReady set already hold their final map, which is empty
    // for skeletons, titles and the empty row.
    if (!mapReady) {
        if (entity)
            map = userToVariant(*entity);
        mapReady = true;
    }
    return map;
}

FriendsListModel::FriendsListModel(QObject *parent)
    : KeyedListModel(parent) {
    // With no bloc yet this fills the model with the default six skeleton rows.
    reload();
}

void FriendsListModel::setUserBloc(QObject *bloc) {
    if (bloc == m_bloc)
        return;
    if (m_connection)
        disconnect(m_connection);
    m_bloc = bloc;
    // What was seen of the previous object says nothing about the new one, so the loading history
    // and the remembered lists start afresh.
    m_sawLoading = false;
    m_friends.clear();
    m_requests.clear();
    if (bloc) {
        // By name: stand-ins written in QML declare the same signal.
        const int signal = bloc->metaObject()->indexOfSignal("stateChanged()");
        // The lookup needs reload() in the meta-object, so it must stay Q_INVOKABLE or a slot. An
        // object without the signal is still read once below, but its later changes are not
        // followed.
        const int slot = metaObject()->indexOfMethod("reload()");
        if (signal >= 0 && slot >= 0)
            m_connection =
                connect(bloc, bloc->metaObject()->method(signal), this, metaObject()->method(slot));
    }
    Q_EMIT userBlocChanged();
    reload();
}

void FriendsListModel::setSkeletonRows(int rows) {
    rows = qMax(0, rows);
    if (rows == m_skeletonRows)
        return;
    m_skeletonRows = rows;
    Q_EMIT skeletonRowsChanged();
    reload();
}

bool FriendsListModel::readLoaded() {
    if (!m_bloc)
        return false;
    const QVariant listsLoaded = m_bloc->property("listsLoaded");
    if (listsLoaded.isValid())
        return listsLoaded.toBool();
    // An older state container: the lists count as loaded once a load was seen to finish, or
    // once they hold anything.
    const bool loading = m_bloc->property("isLoading").toBool();
    if (loading)
        m_sawLoading = true;
    // Traced for an object that starts idle and empty: false; isLoading turns true: still false,
    // but m_sawLoading is set; isLoading turns false: true, even if both lists stayed empty. An
    // error counts as loaded too, so the skeleton does not stay after a failed load.
    return (m_sawLoading && !loading) || m_bloc->property("isError").toBool() ||
           !listOf(m_bloc->property("friends")).isEmpty() ||
           !listOf(m_bloc->property("requests")).isEmpty();
}

void FriendsListModel::reload() {
    const bool loaded = readLoaded();
    auto *userBloc = qobject_cast<UserBloc *>(m_bloc.data());
    QList<Row> next;
    if (userBloc) {
        const UserBlocState state = userBloc->state();
        // isSharedWith() compares the buffers and not the elements, so it is cheap on each state.
        // The loaded flag is tested as well because unchanged lists need different rows once
        // loading has ended.
        if (loaded == m_loaded && !m_rows.isEmpty() && state.friends.isSharedWith(m_friends) &&
            state.requests.isSharedWith(m_requests))
            return; // the lists did not change
        m_friends = state.friends;
        m_requests = state.requests;
        // The pointers refer to the local state copy, which outlives the call; the rows copy the
        // entities they keep.
        next = buildRows(loaded, &state.friends, &state.requests, {}, {});
    } else if (m_bloc) {
        next = buildRows(loaded, nullptr, nullptr, listOf(m_bloc->property("friends")),
                         listOf(m_bloc->property("requests")));
    } else {
        next = buildRows(false, nullptr, nullptr, {}, {});
    }

    // Counts cover people, not rows: three friends and one request make five rows with the title,
    // but friendCount is 3 and requestCount 1.
    int friends = 0, requests = 0;
    for (const Row &row : next) {
        friends += row.kind == kFriend;
        requests += row.kind == kRequest;
    }
    // Taken before apply() changes m_rows, because the number of rows can change while both counts
    // stay the same, as when skeletons give way to the empty row.
    const int oldCount = count();
    apply(std::move(next));
    const bool countsChanged = friends != m_friendCount || requests != m_requestCount;
    m_friendCount = friends;
    m_requestCount = requests;
    if (countsChanged || oldCount != count())
        Q_EMIT countChanged();
    // m_loaded changes last, so a countChanged handler still reads the previous loaded value.
    if (loaded != m_loaded) {
        m_loaded = loaded;
        Q_EMIT loadedChanged();
    }
}

QList<FriendsListModel::Row> FriendsListModel::buildRows(bool loaded,
                                                         const QList<UserEntity> *friends,
                                                         const QList<UserEntity> *requests,
                                                         const QVariantList &friendMaps,
                                                         const QVariantList &requestMaps) const {
    QList<Row> rows;
    if (!loaded) {
        // Numbered keys such as "skeleton:0" keep placeholder rows distinct and stable between
        // reloads.
        for (int i = 0; i < m_skeletonRows; ++i)
            rows.append(Row{
                kSkeleton, kSkeleton + QLatin1Char(':') + QString::number(i), {}, {}, {}, true});
        return rows;
    }
    // The extra two leave room for the empty row and the requests title.
    rows.reserve((friends ? friends->size() : friendMaps.size()) +
                 (requests ? requests->size() : requestMaps.size()) + 2);
    QSet<QString> seen;
    seen.reserve(rows.capacity());
    const auto addEntities = [&](const QList<UserEntity> &list, const QString &kind) {
        for (const UserEntity &user : list) {
            // The kind is part of the key, so one user may appear as both friend and request,
            // while a repeated id within one list is dropped. Duplicate keys would leave apply()
            // and indexOfKey() unable to tell the rows apart.
            const QString key = kind + QLatin1Char(':') + user.id;
            if (user.id.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            rows.append(Row{kind, key, user.id, user, {}, false});
        }
    };
    const auto addMaps = [&](const QVariantList &list, const QString &kind) {
        for (const QVariant &entry : list) {
            const QVariantMap map = mapOf(entry);
            const QString id = map.value(QStringLiteral("id")).toString();
            const QString key = kind + QLatin1Char(':') + id;
            if (id.isEmpty() || seen.contains(key))
                continue;
            seen.insert(key);
            rows.append(Row{kind, key, id, std::nullopt, map, true});
        }
    };
    if (friends)
        addEntities(*friends, kFriend);
    else
        addMaps(friendMaps, kFriend);
    // Tests the rows made and not the input size, so a list whose entries were all skipped also
    // gets the empty row.
    if (rows.isEmpty())
        rows.append(Row{kEmpty, kEmpty, {}, {}, {}, true});
    // The title goes in before it is known whether a request survives the filtering. With two
    // friends and no usable request, beforeRequests is 2 and the size is 3, so the title is taken
    // out again.
    const qsizetype beforeRequests = rows.size();
    rows.append(Row{kRequestsTitle, kRequestsTitle, {}, {}, {}, true});
    if (requests)
        addEntities(*requests, kRequest);
    else
        addMaps(requestMaps, kRequest);
    if (rows.size() == beforeRequests + 1)
        rows.removeLast(); // no requests: no title
    return rows;
}

void FriendsListModel::apply(QList<Row> next) {
    // Rows match by key and count as changed when their user data differs. UserRole is the one
    // role reported, since kind, key and id cannot differ between rows with the same key.
    applyRows(
        m_rows, next, [](const Row &row) { return row.key; },
        [](const Row &a, const Row &b) { return a.sameData(b); }, {UserRole});
}

int FriendsListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant FriendsListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case KindRole:
        return row.kind;
    case KeyRole:
        return row.key;
    case UserIdRole:
        return row.id;
    case UserRole:
        return row.userMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> FriendsListModel::roleNames() const {
    return {{KindRole, "kind"}, {KeyRole, "key"}, {UserIdRole, "userId"}, {UserRole, "user"}};
}

int FriendsListModel::indexOfKey(const QString &key) const {
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == key)
            return int(i);
    return -1;
}

QVariantMap FriendsListModel::user(const QString &userId) const {
    // Friends come before requests, so a user present as both is answered from the friend row.
    for (const Row &row : m_rows)
        if (row.id == userId && (row.kind == kFriend || row.kind == kRequest))
            return row.userMap();
    return {};
}

} // namespace hourlune
