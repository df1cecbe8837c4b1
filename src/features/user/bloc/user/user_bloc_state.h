#pragma once

#include "features/user/domain/entites/search_user.h"
#include "features/user/domain/entites/user_entity.h"

#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace hourlune {

struct UserBlocState {
    bool isLoading = false;
    bool isUpdateLoading = false;
    bool isError = false;
    std::optional<UserEntity> userData;
    QList<UserEntity> friends;
    QList<UserEntity> requests;
    QList<SearchUser> myRequests;

    // A field not given keeps its value (so userData cannot go back to none).
    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        std::optional<bool> isUpdateLoading = std::nullopt;
        std::optional<bool> isError = std::nullopt;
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
