#pragma once

#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/domain/entities/search_user.h"
#include "features/user/domain/entities/user_entity.h"

#include <QList>
#include <qcoro/qcorotask.h>

namespace hourlune {

// What "Add" did: a new request, or the approval of the one the other user had already sent.
enum class FriendRequestResult { Requested, Accepted };

// The friend records and the friend-request protocol. Every operation fails with the backend's
// error; none reports a failure as an empty result.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    virtual QCoro::Task<UserEntity> getUserData() = 0;
    // Sends "status" and "place"; a refusal (say, a status over the backend's limit) fails.
    virtual QCoro::Task<> updateUserData(PocketBaseUser user) = 0;
    // A record whose other user cannot be read costs only that record: the user is then taken
    // from the searchable directory (name, e-mail, avatar).
    virtual QCoro::Task<QList<UserEntity>> getFriends() = 0;
    virtual QCoro::Task<QList<UserEntity>> getRequests() = 0;
    virtual QCoro::Task<QList<SearchUser>> getMyRequests() = 0;
    // Approves the user's own pending request to me when there is one, instead of asking back.
    virtual QCoro::Task<FriendRequestResult> requestFriend(SearchUser user) = 0;
    virtual QCoro::Task<> acceptFriendRequest(UserEntity user) = 0;
    virtual QCoro::Task<> rejectFriendRequest(UserEntity user) = 0;
    virtual QCoro::Task<> cancelFriendRequest(SearchUser user) = 0;
    virtual QCoro::Task<> removeFriend(UserEntity user) = 0;
    // At most three users whose e-mail contains `query`.
    virtual QCoro::Task<QList<SearchUser>> searchUsers(QString query) = 0;
};

} // namespace hourlune
