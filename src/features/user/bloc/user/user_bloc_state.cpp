/*
 * Builds the next state of the user bloc from the previous one plus a set of optional changes, and
 * converts users between entities and the string-keyed maps that screens read. Names, e-mails and
 * other text written by someone else pass through one filter on the way to a map, so both
 * converters show such text alike. The remaining functions render the state and its events as
 * short text. Nothing here keeps shared state; each function works from its arguments or its own
 * object alone.
 */
#include "features/user/bloc/user/user_bloc_state.h"

namespace hourlune {

// Starts from a full copy and overwrites just the fields that hold a value, so an empty list or a
// false still counts as a change. `changes` is taken by value, which lets the lists be moved out
// of it.
UserBlocState UserBlocState::copyWith(Changes changes) const {
    UserBlocState next = *this;
    if (changes.isLoading)
        next.isLoading = *changes.isLoading;
    if (changes.isUpdateLoading)
        next.isUpdateLoading = *changes.isUpdateLoading;
    if (changes.userDataFailed)
        next.userDataFailed = *changes.userDataFailed;
    if (changes.listsFailed)
        next.listsFailed = *changes.listsFailed;
    // Derived after both flags are merged, since a change may carry only one of them: with both
    // failures set, a change of listsFailed to false still leaves isError true because of
    // userDataFailed.
    next.isError = next.userDataFailed || next.listsFailed;
    if (changes.statusNotSaved)
        next.statusNotSaved = *changes.statusNotSaved;
    if (changes.statusReplaced)
        next.statusReplaced = *changes.statusReplaced;
    if (changes.userData)
        next.userData = std::move(changes.userData);
    if (changes.friends)
        next.friends = std::move(*changes.friends);
    if (changes.requests)
        next.requests = std::move(*changes.requests);
    if (changes.myRequests)
        next.myRequests = std::move(*changes.myRequests);
    if (changes.listsLoaded)
        next.listsLoaded = *changes.listsLoaded;
    if (changes.busy)
        next.busy = std::move(*changes.busy);
    return next;
}

QString UserBlocState::toString() const {
    // The arguments fill the markers by number, not by place in the text: statusNotSaved is the
    // eighth argument, so it lands in %8 although that stands fourth.
    return QStringLiteral("UserBlocState(isLoading: %1, isUpdateLoading: %2, isError: %3, "
                          "statusNotSaved: %8, userData: %4, friends: %5, requests: %6, "
                          "myRequests: %7, listsLoaded: %9, busy: %10)")
        .arg(isLoading)
        .arg(isUpdateLoading)
        .arg(isError)
        .arg(userData ? userData->id : QStringLiteral("null"))
        .arg(friends.size())
        .arg(requests.size())
        .arg(myRequests.size())
        .arg(statusNotSaved)
        .arg(listsLoaded)
        .arg(busy.size());
}

// Safe to apply twice: the second pass drops the wrapper, then adds it again.
QString isolatedText(const QString &text) {
    QString out;
    // Room for the two isolate marks that may be added at the end.
    out.reserve(text.size() + 2);
    bool rightToLeft = false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Embeddings, overrides and isolates: someone else's text cannot steer the order.
        if ((u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            continue;
        // One right-to-left character anywhere is enough to have the whole text wrapped.
        const auto direction = c.direction();
        rightToLeft = rightToLeft || direction == QChar::DirR || direction == QChar::DirAL;
        out.append(c);
    }
    // Right-to-left text keeps its own order inside, and leaves the text around it alone.
    if (rightToLeft)
        return QChar(0x2068) + out + QChar(0x2069);
    return out;
}

QVariantMap userToVariant(const UserEntity &user, bool othersText) {
    const auto shown = [othersText](const QString &text) {
        return othersText ? isolatedText(text) : text;
    };
    QVariantMap map{{QStringLiteral("id"), user.id},
                    {QStringLiteral("email"), shown(user.email)},
                    {QStringLiteral("name"), shown(user.name)},
                    {QStringLiteral("status"), shown(user.status)},
                    {QStringLiteral("avatar"), user.avatar}};
    // Without a place or an address their keys are absent from the map, whereas a place with no
    // name gives an empty "placeName".
    if (user.place) {
        map.insert(QStringLiteral("placeName"), shown(user.place->name.value_or(QString())));
        map.insert(QStringLiteral("timezone"), user.place->timezone.location());
        if (user.place->address) {
            map.insert(QStringLiteral("addressName"), shown(user.place->address->name));
            map.insert(QStringLiteral("addressDescription"),
                       shown(user.place->address->description));
            map.insert(QStringLiteral("country"), shown(user.place->address->country));
        }
    }
    return map;
}

QVariantMap searchUserToVariant(const SearchUser &user) {
    return {{QStringLiteral("id"), user.id},
            {QStringLiteral("name"), isolatedText(user.name)},
            {QStringLiteral("email"), isolatedText(user.email)},
            {QStringLiteral("avatar"), user.avatar.value_or(QString())}};
}

// Missing keys become empty strings, and an empty avatar becomes none, the reverse of
// searchUserToVariant. Isolate marks that function put into the name or e-mail stay in them.
SearchUser searchUserFromVariant(const QVariantMap &map) {
    const QString avatar = map.value(QStringLiteral("avatar")).toString();
    return SearchUser{map.value(QStringLiteral("id")).toString(),
                      map.value(QStringLiteral("name")).toString(),
                      map.value(QStringLiteral("email")).toString(),
                      avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar)};
}

QString UserBlocEventRequestFriend::toString() const {
    return QStringLiteral("UserBlocEventRequestFriend(%1)").arg(user.id);
}
QString UserBlocEventAcceptFriend::toString() const {
    return QStringLiteral("UserBlocEventAcceptFriend(%1)").arg(user.id);
}
QString UserBlocEventRejectFriend::toString() const {
    return QStringLiteral("UserBlocEventRejectFriend(%1)").arg(user.id);
}
QString UserBlocEventCancelFriendRequest::toString() const {
    return QStringLiteral("UserBlocEventCancelFriendRequest(%1)").arg(user.id);
}
QString UserBlocEventRemoveFriend::toString() const {
    return QStringLiteral("UserBlocEventRemoveFriend(%1)").arg(user.id);
}
QString UserBlocEventLiveChange::toString() const {
    // A request is identified by its record id, any other change by its user's id, which is left
    // empty when the change carries no user.
    return QStringLiteral("UserBlocEventLiveChange(%1 %2 %3)")
        .arg(change.kind == FriendsChange::Kind::Request ? QStringLiteral("request")
                                                         : QStringLiteral("user"),
             change.action,
             change.kind == FriendsChange::Kind::Request
                 ? change.recordId
                 : (change.user ? change.user->id : QString()));
}
QString UserBlocEventSetStatus::toString() const {
    return QStringLiteral("UserBlocEventSetStatus(%1)").arg(status);
}

} // namespace hourlune
