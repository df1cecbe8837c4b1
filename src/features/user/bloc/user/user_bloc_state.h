#pragma once

#include "features/user/domain/entities/search_user.h"
#include "features/user/domain/entities/user_entity.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace hourlune {

struct UserBlocState {
    bool isLoading = false;
    bool isUpdateLoading = false;
    // The last load of the user's record or of the lists failed (either of the two below).
    bool isError = false;
    bool userDataFailed = false;
    bool listsFailed = false;
    // The backend refused (or did not take) the last status line; userData keeps its text.
    bool statusNotSaved = false;
    std::optional<UserEntity> userData;
    QList<UserEntity> friends;
    QList<UserEntity> requests;
    QList<SearchUser> myRequests;

    // A field not given keeps its value (so userData cannot go back to none); isError follows
    // userDataFailed and listsFailed.
    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        std::optional<bool> isUpdateLoading = std::nullopt;
        std::optional<bool> userDataFailed = std::nullopt;
        std::optional<bool> listsFailed = std::nullopt;
        std::optional<bool> statusNotSaved = std::nullopt;
        std::optional<UserEntity> userData = std::nullopt;
        std::optional<QList<UserEntity>> friends = std::nullopt;
        std::optional<QList<UserEntity>> requests = std::nullopt;
        std::optional<QList<SearchUser>> myRequests = std::nullopt;
    };
    UserBlocState copyWith(Changes changes) const;
    QString toString() const;
};

QVariantMap userToVariant(const UserEntity &user);
QVariantMap searchUserToVariant(const SearchUser &user);
SearchUser searchUserFromVariant(const QVariantMap &map);

// Internal: a state with a token arrived; `userId` is the account it names ("" when unknown).
struct UserBlocEventSignedIn {
    QString userId;
    QString toString() const { return QStringLiteral("UserBlocEventSignedIn"); }
};
struct UserBlocEventGetUserData {
    QString toString() const { return QStringLiteral("UserBlocEventGetUserData"); }
};
struct UserBlocEventGetFriends {
    QString toString() const { return QStringLiteral("UserBlocEventGetFriends"); }
};
struct UserBlocEventRequestFriend {
    SearchUser user;
    QString toString() const;
};
struct UserBlocEventAcceptFriend {
    UserEntity user;
    QString toString() const;
};
struct UserBlocEventRejectFriend {
    UserEntity user;
    QString toString() const;
};
struct UserBlocEventCancelFriendRequest {
    SearchUser user;
    QString toString() const;
};
struct UserBlocEventRemoveFriend {
    UserEntity user;
    QString toString() const;
};
struct UserBlocEventSetStatus {
    QString status;
    QString toString() const;
};

} // namespace hourlune
