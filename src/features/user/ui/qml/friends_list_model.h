#pragma once

#include "features/user/domain/entities/user_entity.h"

#include "widgets/keyed_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace hourlune {

// The rows of the friends screen, read from a UserBloc (or any object with the same `friends`,
// `requests`, `listsLoaded`, `isLoading` properties): skeleton rows until the lists have loaded,
// then the friends (or one "empty" row), then a "requestsTitle" row and the incoming requests.
// Rows are keyed by kind and user id; a new state is applied as inserts, removals, moves and
// changes of single rows, so the list view keeps its delegates (and whatever is open in them).
class FriendsListModel : public KeyedListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *userBloc READ userBloc WRITE setUserBloc NOTIFY userBlocChanged)
    Q_PROPERTY(int skeletonRows READ skeletonRows WRITE setSkeletonRows NOTIFY skeletonRowsChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(int friendCount READ friendCount NOTIFY countChanged)
    Q_PROPERTY(int requestCount READ requestCount NOTIFY countChanged)

public:
    enum Role { KindRole = Qt::UserRole + 1, KeyRole, UserIdRole, UserRole };

    explicit FriendsListModel(QObject *parent = nullptr);

    QObject *userBloc() const { return m_bloc; }
    void setUserBloc(QObject *bloc);
    int skeletonRows() const { return m_skeletonRows; }
    void setSkeletonRows(int rows);
    bool loaded() const { return m_loaded; }
    int count() const { return int(m_rows.size()); }
    int friendCount() const { return m_friendCount; }
    int requestCount() const { return m_requestCount; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The row of a key ("friend:<id>", "request:<id>", ...), or -1.
    Q_INVOKABLE int indexOfKey(const QString &key) const;
    // The user map of a friend or request row, by user id ({} when absent).
    Q_INVOKABLE QVariantMap user(const QString &userId) const;
    // Reads the bloc again (also called on every state it emits).
    Q_INVOKABLE void reload();

Q_SIGNALS:
    void userBlocChanged();
    void skeletonRowsChanged();
    void loadedChanged();
    void countChanged();

private:
    struct Row {
        QString kind;
        QString key;
        QString id;
        std::optional<UserEntity> entity; // from a UserBloc
        mutable QVariantMap map;          // given (stand-ins) or made on first use
        mutable bool mapReady = false;

        bool sameData(const Row &other) const;
        const QVariantMap &userMap() const;
    };

    QList<Row> buildRows(bool loaded, const QList<UserEntity> *friends,
                         const QList<UserEntity> *requests, const QVariantList &friendMaps,
                         const QVariantList &requestMaps) const;
    void apply(QList<Row> next);
    bool readLoaded();

    QPointer<QObject> m_bloc;
    QMetaObject::Connection m_connection;
    QList<Row> m_rows;
    int m_skeletonRows = 6;
    bool m_loaded = false;
    // Without a `listsLoaded` property: loaded once a load has been seen to end.
    bool m_sawLoading = false;
    int m_friendCount = 0;
    int m_requestCount = 0;
    // The lists of the last state read (shared copies: an unchanged list is not compared again).
    QList<UserEntity> m_friends;
    QList<UserEntity> m_requests;
};

} // namespace hourlune
