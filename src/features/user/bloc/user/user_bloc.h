#pragma once

#include "features/user/bloc/user/user_bloc_state.h"
#include "shared/bloc/bloc.h"

#include <QVariantList>
#include <QVariantMap>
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
    // The backend refused the last status line (it is still shown, but not saved).
    Q_PROPERTY(bool statusNotSaved READ statusNotSaved NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap userData READ userData NOTIFY stateChanged)
    Q_PROPERTY(QVariantList friends READ friends NOTIFY stateChanged)
    Q_PROPERTY(QVariantList requests READ requests NOTIFY stateChanged)
    Q_PROPERTY(QVariantList myRequests READ myRequests NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kStatusDebounce{1000};
    // How long the screen waits for the backend before it shows its error.
    static constexpr std::chrono::milliseconds kLoadDeadline{15000};

    UserBloc(AuthBloc &authBloc, PlaceStorageRepository &placeStorage,
             UserRepository &userRepository,
             std::chrono::milliseconds statusDebounce = kStatusDebounce,
             std::chrono::milliseconds loadDeadline = kLoadDeadline, QObject *parent = nullptr);

    bool isLoading() const { return state().isLoading; }
    bool isUpdateLoading() const { return state().isUpdateLoading; }
    bool isError() const { return state().isError; }
    bool statusNotSaved() const { return state().statusNotSaved; }

    // For screens: users as maps ("id", "email", "name", "status", "avatar", and for users with
    // a place "placeName", "timezone", "addressName", "addressDescription", "country"); an
    // empty map when there is no user yet.
    QVariantMap userData() const;
    QVariantList friends() const;
    QVariantList requests() const;
    QVariantList myRequests() const;

    // Screen actions by user id (looked up in the list the action belongs to).
    Q_INVOKABLE void requestFriend(const QVariantMap &searchUser);
    Q_INVOKABLE void acceptFriend(const QString &id);
    Q_INVOKABLE void rejectFriend(const QString &id);
    Q_INVOKABLE void cancelFriendRequest(const QString &id);
    Q_INVOKABLE void removeFriend(const QString &id);

    Q_INVOKABLE void refresh() {
        add(UserBlocEventGetUserData{});
        add(UserBlocEventGetFriends{});
    }
    Q_INVOKABLE void setStatus(const QString &status) { add(UserBlocEventSetStatus{status}); }

private:
    void _onAuth();
    QCoro::Task<> _sendUserData(QString userId);
    void _onSignedIn(UserBlocEventSignedIn event, Emitter emit);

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
    std::chrono::milliseconds m_loadDeadline;
};

} // namespace hourlune
