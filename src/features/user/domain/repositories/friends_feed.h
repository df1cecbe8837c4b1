#pragma once

#include "features/user/domain/entities/user_entity.h"

#include <QObject>
#include <QString>
#include <optional>

namespace hourlune {

// One change the backend announced: a request record, or a user record, created, updated or
// deleted ("create", "update", "delete"). Only records the signed-in user may read arrive.
struct FriendsChange {
    enum class Kind { Request, User };
    Kind kind = Kind::Request;
    QString action;
    // Request: the record and the sides that came readable with it.
    QString recordId;
    QString from;
    QString to;
    QString status;
    std::optional<UserEntity> fromUser;
    std::optional<UserEntity> toUser;
    // User: the record as it is now (before the deletion for "delete").
    std::optional<UserEntity> user;
};

// Live changes of the signed-in user's requests and friends, for as long as the object lives.
// It reconnects by itself; after every reconnect the changes of the gap are lost, so the owner
// reloads what it shows.
class FriendsFeed : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    void changed(const hourlune::FriendsChange &change);
    // Subscribed again after the connection dropped: changes may have been missed.
    void reconnected();
};

} // namespace hourlune
