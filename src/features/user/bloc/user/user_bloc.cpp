#include "features/user/bloc/user/user_bloc.h"

#include "features/diagnostics/log.h"
#include "features/places/domain/repository/place_storage_repository.h"
#include "features/user/bloc/auth/auth_bloc.h"
#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/domain/repositories/user_repository.h"
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"

#include "features/user/data/client/next_signal.h"

namespace hourlune {

namespace {

template <typename T> QList<T> without(QList<T> list, const QString &id) {
    list.removeIf([&](const T &entry) { return entry.id == id; });
    return list;
}

template <typename T> QList<T> with(QList<T> list, T entry) {
    list.append(std::move(entry));
    return list;
}

} // namespace

UserBloc::UserBloc(AuthBloc &authBloc, PlaceStorageRepository &placeStorage,
                   UserRepository &userRepository, std::chrono::milliseconds statusDebounce,
                   QObject *parent)
    : Bloc(UserBlocState{}, parent)
    , m_authBloc(authBloc)
    , m_placeStorage(placeStorage)
    , m_userRepository(userRepository) {
    on<UserBlocEventGetUserData>(&UserBloc::_onGetUserData);
    on<UserBlocEventGetFriends>(&UserBloc::_onGetFriends);
    on<UserBlocEventRequestFriend>(&UserBloc::_onRequestFriend);
    on<UserBlocEventAcceptFriend>(&UserBloc::_onAcceptRequest);
    on<UserBlocEventRejectFriend>(&UserBloc::_onRejectRequest);
    on<UserBlocEventCancelFriendRequest>(&UserBloc::_onCancelRequest);
    on<UserBlocEventRemoveFriend>(&UserBloc::_onRemoveFriend);
    on<UserBlocEventSetStatus>(&UserBloc::_onSetStatus, EventTransformer::debounce(statusDebounce));

    if (!m_authBloc.state().token.isEmpty())
        _onAuth();
    // Signing out leaves the data as it is; every state with a token reloads it.
    connect(&m_authBloc, &BlocBase::stateChanged, this, [this] {
        if (!m_authBloc.state().token.isEmpty())
            _onAuth();
    });
}

QVariantMap UserBloc::userData() const {
    return state().userData ? userToVariant(*state().userData) : QVariantMap();
}

QVariantList UserBloc::friends() const {
    QVariantList list;
    for (const auto &user : state().friends)
        list.append(userToVariant(user));
    return list;
}

QVariantList UserBloc::requests() const {
    QVariantList list;
    for (const auto &user : state().requests)
        list.append(userToVariant(user));
    return list;
}

QVariantList UserBloc::myRequests() const {
    QVariantList list;
    for (const auto &user : state().myRequests)
        list.append(searchUserToVariant(user));
    return list;
}

void UserBloc::requestFriend(const QVariantMap &searchUser) {
    add(UserBlocEventRequestFriend{searchUserFromVariant(searchUser)});
}

void UserBloc::acceptFriend(const QString &id) {
    for (const auto &user : state().requests)
        if (user.id == id)
            return add(UserBlocEventAcceptFriend{user});
}

void UserBloc::rejectFriend(const QString &id) {
    for (const auto &user : state().requests)
        if (user.id == id)
            return add(UserBlocEventRejectFriend{user});
}

void UserBloc::cancelFriendRequest(const QString &id) {
    for (const auto &user : state().myRequests)
        if (user.id == id)
            return add(UserBlocEventCancelFriendRequest{user});
}

void UserBloc::removeFriend(const QString &id) {
    for (const auto &user : state().friends)
        if (user.id == id)
            return add(UserBlocEventRemoveFriend{user});
}

void UserBloc::_onAuth() {
    // The place goes out after the first state that holds the user. Its wait starts before the
    // loads are sent: a load may emit before add() returns.
    _sendUserData();
    add(UserBlocEventGetUserData{});
    add(UserBlocEventGetFriends{});
}

QCoro::Task<> UserBloc::_sendUserData() {
    QPointer<UserBloc> self(this);
    do {
        auto nextSignalTask = nextSignal(static_cast<BlocBase *>(this), &BlocBase::stateChanged);
        co_await std::move(nextSignalTask);
        if (!self || isClosed())
            co_return;
    } while (!state().userData);

    auto getCurrentUserPlace = m_placeStorage.getCurrentUserPlace();
    std::optional<PlaceEntity> place = co_await std::move(getCurrentUserPlace);
    if (!self)
        co_return;
    if (!place) {
        UserPlace local;
        local.timezone = Timezone(QString::fromUtf8(localTimeZone().id()));
        place = local;
    }
    const auto user = PocketBaseUser(*state().userData).copyWith(place);
    auto task = m_userRepository.updateUserData(user);
    co_await std::move(task);
}

QCoro::Task<> UserBloc::_onGetUserData(UserBlocEventGetUserData, Emitter emit) {
    try {
        auto getUserData = m_userRepository.getUserData();
        auto user = co_await std::move(getUserData);
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.isError = false, .userData = std::move(user)}));
    } catch (...) {
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.isLoading = false, .isError = true}));
    }
}

QCoro::Task<> UserBloc::_onGetFriends(UserBlocEventGetFriends, Emitter emit) {
    emit(emit.state().copyWith({.isLoading = true}));
    try {
        auto getFriends = m_userRepository.getFriends();
        auto friends = co_await std::move(getFriends);
        auto getRequests = m_userRepository.getRequests();
        auto requests = co_await std::move(getRequests);
        auto getMyRequests = m_userRepository.getMyRequests();
        auto myRequests = co_await std::move(getMyRequests);
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.isLoading = false,
                                    .friends = std::move(friends),
                                    .requests = std::move(requests),
                                    .myRequests = std::move(myRequests)}));
    } catch (...) {
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.isLoading = false, .isError = true}));
    }
}

QCoro::Task<> UserBloc::_onRequestFriend(UserBlocEventRequestFriend event, Emitter emit) {
    auto task2 = m_userRepository.requestFriend(event.user);
    co_await std::move(task2);
    if (emit.isDone())
        co_return;
    emit(emit.state().copyWith({.myRequests = with(emit.state().myRequests, event.user)}));
}

QCoro::Task<> UserBloc::_onAcceptRequest(UserBlocEventAcceptFriend event, Emitter emit) {
    auto task3 = m_userRepository.acceptFriendRequest(event.user);
    co_await std::move(task3);
    if (emit.isDone())
        co_return;
    emit(emit.state().copyWith({.friends = with(emit.state().friends, event.user),
                                .requests = without(emit.state().requests, event.user.id)}));
}

QCoro::Task<> UserBloc::_onRejectRequest(UserBlocEventRejectFriend event, Emitter emit) {
    auto task4 = m_userRepository.rejectFriendRequest(event.user);
    co_await std::move(task4);
    if (emit.isDone())
        co_return;
    emit(emit.state().copyWith({.requests = without(emit.state().requests, event.user.id)}));
}

QCoro::Task<> UserBloc::_onCancelRequest(UserBlocEventCancelFriendRequest event, Emitter emit) {
    auto task5 = m_userRepository.cancelFriendRequest(event.user);
    co_await std::move(task5);
    if (emit.isDone())
        co_return;
    emit(emit.state().copyWith({.myRequests = without(emit.state().myRequests, event.user.id)}));
}

QCoro::Task<> UserBloc::_onRemoveFriend(UserBlocEventRemoveFriend event, Emitter emit) {
    emit(emit.state().copyWith({.friends = without(emit.state().friends, event.user.id)}));
    try {
        auto task6 = m_userRepository.removeFriend(event.user);
        co_await std::move(task6);
    } catch (...) {
        Log::instance().handle(std::current_exception());
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.friends = with(emit.state().friends, event.user)}));
    }
}

QCoro::Task<> UserBloc::_onSetStatus(UserBlocEventSetStatus event, Emitter emit) {
    if (!emit.state().userData)
        throw Failure(QStringLiteral("The status line cannot be set before the user is loaded"));
    const auto user = PocketBaseUser(*emit.state().userData).copyWith(std::nullopt, event.status);
    emit(emit.state().copyWith({.isUpdateLoading = true, .userData = user}));
    auto task7 = m_userRepository.updateUserData(user);
    co_await std::move(task7);
    if (emit.isDone())
        co_return;
    emit(emit.state().copyWith({.isUpdateLoading = false, .userData = user}));
}

} // namespace hourlune
