#pragma once

#include "features/user/domain/entities/search_user.h"
#include "features/user/domain/entities/user_entity.h"
#include "features/user/domain/repositories/friends_feed.h"

#include <QList>
#include <QSet>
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
    // A status line left unsent (also from an earlier run) was dropped: the backend's had been
    // changed elsewhere meanwhile, and that newer one is shown.
    bool statusReplaced = false;
    // A load of the lists has succeeded since sign-in.
    bool listsLoaded = false;
    std::optional<UserEntity> userData;
    QList<UserEntity> friends;
    QList<UserEntity> requests;
    QList<SearchUser> myRequests;
    // Users with an action (add, accept, decline, cancel, delete) in flight; a second action on
    // one of them is ignored. Kept apart from the lists, so a reload leaves them.
    QSet<QString> busy;

    // A field not given keeps its value (so userData cannot go back to none); isError follows
    // userDataFailed and listsFailed.
    struct Changes {
        std::optional<bool> isLoading = std::nullopt;
        std::optional<bool> isUpdateLoading = std::nullopt;
        std::optional<bool> userDataFailed = std::nullopt;
        std::optional<bool> listsFailed = std::nullopt;
        std::optional<bool> statusNotSaved = std::nullopt;
        std::optional<bool> statusReplaced = std::nullopt;
        std::optional<UserEntity> userData = std::nullopt;
        std::optional<QList<UserEntity>> friends = std::nullopt;
        std::optional<QList<UserEntity>> requests = std::nullopt;
        std::optional<QList<SearchUser>> myRequests = std::nullopt;
        std::optional<bool> listsLoaded = std::nullopt;
        std::optional<QSet<QString>> busy = std::nullopt;
    };
    UserBlocState copyWith(Changes changes) const;
    QString toString() const;
};

// Someone else's text as screens show it: directional embeddings, overrides and isolates are
// dropped, and text with right-to-left letters is wrapped in one isolate, so that nothing in it
// reorders the text around it. Left-to-right text comes back unchanged.
QString isolatedText(const QString &text);
// For screens. `othersText`: name, status, e-mail and place go through isolatedText (not for
// the own record, whose status is edited as stored).
QVariantMap userToVariant(const UserEntity &user, bool othersText = true);
QVariantMap searchUserToVariant(const SearchUser &user);
SearchUser searchUserFromVariant(const QVariantMap &map);

// Internal: a state with a token arrived; `userId` is the account it names ("" when unknown).
struct UserBlocEventSignedIn {
    QString userId;
    QString toString() const { return QStringLiteral("UserBlocEventSignedIn"); }
};
// Internal: the state with a token went (signed out).
struct UserBlocEventSignedOut {
    QString toString() const { return QStringLiteral("UserBlocEventSignedOut"); }
};
// Internal: send the status line that was not saved again.
struct UserBlocEventRetryStatus {
    QString toString() const { return QStringLiteral("UserBlocEventRetryStatus"); }
};
// Internal: the backend announced a change of a request or a friend.
struct UserBlocEventLiveChange {
    FriendsChange change;
    QString toString() const;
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
