#pragma once

#include "features/user/domain/repositories/user_repository.h"

#include <QSet>
#include <QString>
#include <chrono>
#include <vector>

namespace hourlune {

class PocketBaseRepository;
class PocketBaseClient;
struct RecordModel;
struct FieldProblem;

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
    QCoro::Task<FriendRequestResult> requestFriend(SearchUser user) override;
    QCoro::Task<std::optional<UserEntity>> acceptFriendRequest(UserEntity user) override;
    QCoro::Task<> rejectFriendRequest(UserEntity user) override;
    QCoro::Task<> cancelFriendRequest(SearchUser user) override;
    QCoro::Task<> removeFriend(UserEntity user) override;
    QCoro::Task<QList<SearchUser>> searchUsers(QString query) override;
    std::unique_ptr<FriendsFeed> watchFriends() override;

    // The pauses before reconnecting the live changes (empty: the defaults).
    void setFeedBackoff(std::vector<std::chrono::milliseconds> delays) {
        m_feedBackoff = std::move(delays);
    }

private:
    // The signed-in user from the auth store; no request.
    PocketBaseUser _getMe(const PocketBaseClient &client) const;
    // The users of one side of each request record, in the records' order; a side that did not
    // come expanded is looked up in "search_users".
    QCoro::Task<QList<UserEntity>> _otherSides(PocketBaseClient *pb,
                                               std::vector<RecordModel> records, QString me,
                                               bool requesterOnly);

    // Logs what could not be read of someone's record, once per field and reason.
    void _reportOnce(const QString &userId, const FieldProblem &problem);

    PocketBaseRepository &m_pocketBase;
    QSet<QString> m_reported;
    std::vector<std::chrono::milliseconds> m_feedBackoff;
};

} // namespace hourlune
