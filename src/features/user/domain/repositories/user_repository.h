#pragma once

#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/domain/entities/search_user.h"
#include "features/user/domain/entities/user_entity.h"
#include "features/user/domain/repositories/friends_feed.h"

#include <QList>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// What "Add" left: my request to the user (new or already there), or a friendship (theirs
// approved, or one that already existed).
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
    // Never a second record between two users: approves the user's own pending request to me
    // instead of asking back, and leaves an existing request or friendship as it is.
    virtual QCoro::Task<FriendRequestResult> requestFriend(SearchUser user) = 0;
    // Approves the user's request and drops a request of mine to them left over from both
    // asking. Gives the new friend as the backend now shows them (status and place, which the
    // request list may not have been allowed to read), or none when that cannot be read.
    virtual QCoro::Task<std::optional<UserEntity>> acceptFriendRequest(UserEntity user) = 0;
    virtual QCoro::Task<> rejectFriendRequest(UserEntity user) = 0;
    virtual QCoro::Task<> cancelFriendRequest(SearchUser user) = 0;
    // Deletes every record between the two users, in both directions.
    virtual QCoro::Task<> removeFriend(UserEntity user) = 0;
    // At most three users whose e-mail contains `query`.
    virtual QCoro::Task<QList<SearchUser>> searchUsers(QString query) = 0;
    // Live changes for the signed-in user; none when the store has no live channel.
    virtual std::unique_ptr<FriendsFeed> watchFriends() { return nullptr; }
};

} // namespace hourlune
