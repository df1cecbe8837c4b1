#pragma once

#include "features/user/bloc/user/user_bloc_state.h"
#include "shared/bloc/bloc.h"

#include <chrono>

namespace hourlune {

class AuthBloc;
class PlaceStorageRepository;
class UserRepository;

// The signed-in user's record, friends and requests; carries out every friend action.
class UserBloc : public Bloc<UserBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isUpdateLoading READ isUpdateLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isError READ isError NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kStatusDebounce{1000};

    UserBloc(AuthBloc &authBloc, PlaceStorageRepository &placeStorage,
             UserRepository &userRepository,
             std::chrono::milliseconds statusDebounce = kStatusDebounce, QObject *parent = nullptr);

    bool isLoading() const { return state().isLoading; }
    bool isUpdateLoading() const { return state().isUpdateLoading; }
    bool isError() const { return state().isError; }

    Q_INVOKABLE void refresh() {
        add(UserBlocEventGetUserData{});
        add(UserBlocEventGetFriends{});
    }
    Q_INVOKABLE void setStatus(const QString &status) { add(UserBlocEventSetStatus{status}); }

private:
    void _onAuth();
    QCoro::Task<> _sendUserData();

    QCoro::Task<> _onGetUserData(UserBlocEventGetUserData event, Emitter emit);
    QCoro::Task<> _onGetFriends(UserBlocEventGetFriends event, Emitter emit);
    QCoro::Task<> _onRequestFriend(UserBlocEventRequestFriend event, Emitter emit);
    QCoro::Task<> _onAcceptRequest(UserBlocEventAcceptFriend event, Emitter emit);
    QCoro::Task<> _onRejectRequest(UserBlocEventRejectFriend event, Emitter emit);
    QCoro::Task<> _onCancelRequest(UserBlocEventCancelFriendRequest event, Emitter emit);
    QCoro::Task<> _onRemoveFriend(UserBlocEventRemoveFriend event, Emitter emit);
    QCoro::Task<> _onSetStatus(UserBlocEventSetStatus event, Emitter emit);

    AuthBloc &m_authBloc;
    PlaceStorageRepository &m_placeStorage;
    UserRepository &m_userRepository;
};

} // namespace hourlune
