#pragma once

#include "features/user/bloc/user/user_bloc_state.h"
#include "shared/bloc/bloc.h"

#include <QTimer>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <deque>
#include <memory>
#include <optional>

namespace hourlune {

class AuthBloc;
class FriendsFeed;
class PlaceStorageRepository;
class UserRepository;
class UnsentStatusRepository;

// The signed-in user's record, friends and requests; carries out every friend action.
class UserBloc : public Bloc<UserBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isUpdateLoading READ isUpdateLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isError READ isError NOTIFY stateChanged)
    // The backend refused the last status line (it is still shown, but not saved).
    Q_PROPERTY(bool statusNotSaved READ statusNotSaved NOTIFY stateChanged)
    // An unsent status line gave way to a newer one set elsewhere.
    Q_PROPERTY(bool statusReplaced READ statusReplaced NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap userData READ userData NOTIFY stateChanged)
    Q_PROPERTY(QVariantList friends READ friends NOTIFY stateChanged)
    Q_PROPERTY(QVariantList requests READ requests NOTIFY stateChanged)
    Q_PROPERTY(QVariantList myRequests READ myRequests NOTIFY stateChanged)
    // User ids with an action in flight.
    Q_PROPERTY(QStringList busyIds READ busyIds NOTIFY stateChanged)
    // A load of the lists has succeeded since sign-in (until then there is nothing to show).
    Q_PROPERTY(bool listsLoaded READ listsLoaded NOTIFY stateChanged)
    Q_PROPERTY(bool listsFailed READ listsFailed NOTIFY stateChanged)
    Q_PROPERTY(bool userDataFailed READ userDataFailed NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kStatusDebounce{1000};
    // How long the screen waits for the backend before it shows its error.
    static constexpr std::chrono::milliseconds kLoadDeadline{15000};
    // A status line the backend did not take is sent again after these delays, doubling.
    static constexpr std::chrono::milliseconds kStatusRetryFirst{2000};
    static constexpr std::chrono::milliseconds kStatusRetryLast{60000};
    // A failed load is tried again after these delays, doubling (or after what the server
    // asks for in Retry-After, up to kLoadRetryMost).
    static constexpr std::chrono::milliseconds kLoadRetryFirst{2000};
    static constexpr std::chrono::milliseconds kLoadRetryLast{60000};
    static constexpr std::chrono::milliseconds kLoadRetryMost{600000};
    // Live changes that need a reload are gathered for this long.
    static constexpr std::chrono::milliseconds kLiveReloadDelay{300};

    UserBloc(AuthBloc &authBloc, PlaceStorageRepository &placeStorage,
             UserRepository &userRepository,
             std::chrono::milliseconds statusDebounce = kStatusDebounce,
             std::chrono::milliseconds loadDeadline = kLoadDeadline, QObject *parent = nullptr);
    ~UserBloc() override;
    void close() override;

    bool isLoading() const { return state().isLoading; }
    bool isUpdateLoading() const { return state().isUpdateLoading; }
    bool isError() const { return state().isError; }
    bool statusNotSaved() const { return state().statusNotSaved; }
    bool statusReplaced() const { return state().statusReplaced; }
    // Where a status line not yet taken by the backend is kept across runs (none: only in
    // memory). Not owned.
    void setUnsentStatusStore(UnsentStatusRepository *store) { m_unsentStore = store; }
    QStringList busyIds() const;
    bool listsLoaded() const { return state().listsLoaded; }
    bool listsFailed() const { return state().listsFailed; }
    bool userDataFailed() const { return state().userDataFailed; }

    void setStatusRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds last) {
        m_retryFirst = first;
        m_retryLast = last;
    }
    void setLiveReloadDelay(std::chrono::milliseconds delay) { m_liveReload.setInterval(delay); }
    void setLoadRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds last) {
        m_loadRetryFirst = first;
        m_loadRetryLast = last;
        m_loadRetryNext = first;
    }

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
    Q_INVOKABLE void setStatus(const QString &status);

Q_SIGNALS:
    // `action` is one of "add", "accept", "decline", "cancel", "delete".
    void actionSucceeded(const QString &userId, const QString &action);
    void actionFailed(const QString &userId, const QString &action);

private:
    void _onAuth();
    void _onSignedOut(UserBlocEventSignedOut event, Emitter emit);
    void _onLiveChange(UserBlocEventLiveChange event, Emitter emit);
    QCoro::Task<> _onRetryStatus(UserBlocEventRetryStatus event, Emitter emit);
    QCoro::Task<> _retryStatus(UserBlocEventRetryStatus event, Emitter emit);
    bool m_retryingStatus = false;
    // Marks `userId` busy; false (and nothing emitted) when it already is.
    bool _begin(const Emitter &emit, const QString &userId);
    void _failed(const Emitter &emit, const QString &userId, const char *action);
    void _succeeded(const Emitter &emit, const QString &userId, const char *action,
                    UserBlocState next);
    // After a status line was sent: forget it when saved, else try again later.
    void _statusSent(const QString &status, bool saved);
    void _startFeed();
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
    std::chrono::milliseconds m_retryFirst = kStatusRetryFirst;
    std::chrono::milliseconds m_retryLast = kStatusRetryLast;
    std::chrono::milliseconds m_retryNext = kStatusRetryFirst;
    // Keeps (or forgets) the unsent status line in the store.
    void _keepUnsent();
    void _forgetUnsent();

    // The status line typed and not yet saved, and the backend's status when the typing began.
    std::optional<QString> m_unsavedStatus;
    std::optional<QString> m_unsentBase;
    // The backend's status as last read or saved.
    std::optional<QString> m_serverStatus;
    UnsentStatusRepository *m_unsentStore = nullptr;
    // A failed load: try again later (`error` may name how long the server wants us to wait).
    void _loadFailed(std::exception_ptr error);
    // Both loads are fine again: no retry pending.
    void _loadsRecovered();

    QTimer m_statusRetry;
    QTimer m_loadRetry;
    std::chrono::milliseconds m_loadRetryFirst = kLoadRetryFirst;
    std::chrono::milliseconds m_loadRetryLast = kLoadRetryLast;
    std::chrono::milliseconds m_loadRetryNext = kLoadRetryFirst;
    QTimer m_liveReload;
    // Loads of the own record that succeeded, and actions that finished: a place goes out only
    // after a fresh load, and a list load that overlapped an action is done again.
    quint64 m_userDataLoads = 0;
    quint64 m_actionsDone = 0;
    // Live changes lately applied, numbered: a load that was on its way while they came puts
    // them back over its (possibly older) lists.
    std::deque<std::pair<quint64, FriendsChange>> m_liveLog;
    quint64 m_liveSeq = 0;
    std::unique_ptr<FriendsFeed> m_feed;
    QString m_feedUser;
};

} // namespace hourlune
