#pragma once

#include "features/user/domain/repositories/user_repository.h"

namespace hourlune {

class PocketBaseRepository;
class PocketBaseClient;

// Friend records and requests on the backend. Every filter value (ids and the search text) is
// bound through one quoting binder, never pasted between quotes.
class PocketBaseUserRepository final : public UserRepository {
public:
    explicit PocketBaseUserRepository(PocketBaseRepository &pocketBase);

    QCoro::Task<UserEntity> getUserData() override;
    QCoro::Task<> updateUserData(PocketBaseUser user) override;
    QCoro::Task<QList<UserEntity>> getFriends() override;
    QCoro::Task<QList<UserEntity>> getRequests() override;
    QCoro::Task<QList<SearchUser>> getMyRequests() override;
    QCoro::Task<> requestFriend(SearchUser user) override;
    QCoro::Task<> acceptFriendRequest(UserEntity user) override;
    QCoro::Task<> rejectFriendRequest(UserEntity user) override;
    QCoro::Task<> cancelFriendRequest(SearchUser user) override;
    QCoro::Task<> removeFriend(UserEntity user) override;
    QCoro::Task<QList<SearchUser>> searchUsers(QString query) override;

private:
    // The signed-in user from the auth store; no request.
    PocketBaseUser _getMe(const PocketBaseClient &client) const;

    PocketBaseRepository &m_pocketBase;
};

} // namespace hourlune
