#pragma once

#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/domain/entites/search_user.h"
#include "features/user/domain/entites/user_entity.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace hourlune {

// The friend records and the friend-request protocol.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    virtual QCoro::Task<UserEntity> getUserData() = 0;
    // Never fails (failures are logged).
    virtual QCoro::Task<> updateUserData(PocketBaseUser user) = 0;
    // The three lists never fail: a failure gives an empty list.
    virtual QCoro::Task<QList<UserEntity>> getFriends() = 0;
    virtual QCoro::Task<QList<UserEntity>> getRequests() = 0;
    virtual QCoro::Task<QList<SearchUser>> getMyRequests() = 0;
    virtual QCoro::Task<> requestFriend(SearchUser user) = 0;
    virtual QCoro::Task<> acceptFriendRequest(UserEntity user) = 0;
    virtual QCoro::Task<> rejectFriendRequest(UserEntity user) = 0;
    virtual QCoro::Task<> cancelFriendRequest(SearchUser user) = 0;
    virtual QCoro::Task<> removeFriend(UserEntity user) = 0;
    // At most three users whose e-mail contains `query`.
    virtual QCoro::Task<QList<SearchUser>> searchUsers(QString query) = 0;
};

} // namespace hourlune
