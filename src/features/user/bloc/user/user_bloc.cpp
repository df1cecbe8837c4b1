#include "features/user/bloc/user/user_bloc.h"

#include "features/diagnostics/log.h"
#include "features/places/domain/repository/place_storage_repository.h"
#include "features/user/bloc/auth/auth_bloc.h"
#include "features/user/bloc/user/deadline.h"
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/pocketbase_error.h"
#include "features/user/data/dto/pocketbase_user.h"
#include "features/user/domain/repositories/friends_feed.h"
#include "features/user/domain/repositories/unsent_status_repository.h"
#include "features/user/domain/repositories/user_repository.h"
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"

#include "features/user/data/client/next_signal.h"

namespace hourlune {

namespace {

// Bounds the memory the live log can take. A load that was overtaken by more changes than this
// asks for another load instead of relying on the replay.
constexpr std::size_t kLiveLogSize = 256;

// Works on its own copy of the list, so the state the caller passed in stays as it was; an id that
// is not there gives back an equal list.
template <typename T> QList<T> without(QList<T> list, const QString &id) {
    list.removeIf([&](const T &entry) { return entry.id == id; });
    return list;
}

template <typename T> bool holds(const QList<T> &list, const QString &id) {
    return std::any_of(list.begin(), list.end(), [&](const T &entry) { return entry.id == id; });
}

// Rows are kept by id: an entry already there is replaced where it stands, a new one goes to
// the end.
template <typename T> QList<T> with(QList<T> list, T entry) {
    for (T &existing : list) {
        if (existing.id == entry.id) {
            // The return has to follow at once: `entry` has been moved from, so its id can no
            // longer be compared with further rows.
            existing = std::move(entry);
            return list;
        }
    }
    list.append(std::move(entry));
    return list;
}

// Unlike `with`, this does not append: a user missing from the list stays missing, so one edited
// record can be passed over several lists.
template <typename T> QList<T> replaced(QList<T> list, const T &entry) {
    for (T &existing : list)
        if (existing.id == entry.id)
            existing = entry;
    return list;
}

QSet<QString> plus(QSet<QString> set, const QString &id) {
    set.insert(id);
    return set;
}

QSet<QString> minus(QSet<QString> set, const QString &id) {
    set.remove(id);
    return set;
}

// What a live change makes of the lists, or nothing when they stay as they are; `reload` says
// the change names someone the lists cannot show without a load.
std::optional<UserBlocState> applyLiveChange(const UserBlocState &state,
                                             const FriendsChange &change, bool &reload) {
    // Without the own record there is no id to tell which side of a request is ours, so the change
    // is dropped here.
    if (!state.userData)
        return std::nullopt;
    const QString me = state.userData->id;

    if (change.kind == FriendsChange::Kind::User) {
        if (!change.user || change.user->id == me)
            return std::nullopt; // the own record is ours to change; a reload shows the rest
        const UserEntity &user = *change.user;
        // A deleted account can stand in any of the three lists, so it is taken out of all of them
        // without asking which one held it.
        if (change.action == QLatin1String("delete"))
            return state.copyWith({.friends = without(state.friends, user.id),
                                   .requests = without(state.requests, user.id),
                                   .myRequests = without(state.myRequests, user.id)});
        // An edit to someone in neither list gives nothing back, which spares the screens a state
        // that looks the same.
        if (holds(state.friends, user.id) || holds(state.requests, user.id))
            return state.copyWith({.friends = replaced(state.friends, user),
                                   .requests = replaced(state.requests, user)});
        return std::nullopt;
    }

    // From here on the change is about a request record, and one between two other people does not
    // concern these lists.
    if (change.from != me && change.to != me)
        return std::nullopt;
    // Everything below is told from our side. With me = "u1", a change from "u1" to "u2" is
    // outgoing, `other` is "u2" and the record to show is `toUser`; from "u2" to "u1" it is
    // incoming and `fromUser` is shown.
    const bool outgoing = change.from == me;
    const QString other = outgoing ? change.to : change.from;
    const std::optional<UserEntity> &otherUser = outgoing ? change.toUser : change.fromUser;
    const bool approved = change.status == QLatin1String("approved");
    // The status of the deleted record says which list held the person: approved means a
    // friendship ended, otherwise a pending request was withdrawn or declined, in `myRequests` if
    // it was ours and in `requests` if it was theirs.
    if (change.action == QLatin1String("delete")) {
        if (approved)
            return state.copyWith({.friends = without(state.friends, other)});
        if (outgoing)
            return state.copyWith({.myRequests = without(state.myRequests, other)});
        return state.copyWith({.requests = without(state.requests, other)});
    }
    if (approved) {
        // An approval moves the person: into friends and out of both request lists in one state,
        // so no screen sees them in two places.
        if (otherUser)
            return state.copyWith({.friends = with(state.friends, *otherUser),
                                   .requests = without(state.requests, other),
                                   .myRequests = without(state.myRequests, other)});
        // With only an id there is no row to draw. A load is needed unless the person is already
        // among the friends, for instance because our own accept put them there first.
        reload = !holds(state.friends, other);
        return std::nullopt;
    }
    if (outgoing) {
        // Only the directory has the user I asked: the next load brings them.
        reload = !holds(state.myRequests, other);
        return std::nullopt;
    }
    if (otherUser)
        return state.copyWith({.requests = with(state.requests, *otherUser)});
    reload = !holds(state.requests, other);
    return std::nullopt;
}

} // namespace

UserBloc::UserBloc(AuthBloc &authBloc, PlaceStorageRepository &placeStorage,
                   UserRepository &userRepository, std::chrono::milliseconds statusDebounce,
                   std::chrono::milliseconds loadDeadline, QObject *parent)
    : Bloc(UserBlocState{}, parent)
    , m_authBloc(authBloc)
    , m_placeStorage(placeStorage)
    , m_userRepository(userRepository)
    , m_loadDeadline(loadDeadline) {
    on<UserBlocEventSignedIn>(&UserBloc::_onSignedIn);
    on<UserBlocEventSignedOut>(&UserBloc::_onSignedOut);
    on<UserBlocEventGetUserData>(&UserBloc::_onGetUserData);
    on<UserBlocEventGetFriends>(&UserBloc::_onGetFriends);
    on<UserBlocEventRequestFriend>(&UserBloc::_onRequestFriend);
    on<UserBlocEventAcceptFriend>(&UserBloc::_onAcceptRequest);
    on<UserBlocEventRejectFriend>(&UserBloc::_onRejectRequest);
    on<UserBlocEventCancelFriendRequest>(&UserBloc::_onCancelRequest);
    on<UserBlocEventRemoveFriend>(&UserBloc::_onRemoveFriend);
    on<UserBlocEventSetStatus>(&UserBloc::_onSetStatus, EventTransformer::debounce(statusDebounce));
    on<UserBlocEventRetryStatus>(&UserBloc::_onRetryStatus);
    on<UserBlocEventLiveChange>(&UserBloc::_onLiveChange);

    m_statusRetry.setSingleShot(true);
    connect(&m_statusRetry, &QTimer::timeout, this, [this] { add(UserBlocEventRetryStatus{}); });
    m_loadRetry.setSingleShot(true);
    connect(&m_loadRetry, &QTimer::timeout, this, [this] {
        if (!m_authBloc.state().token.isEmpty())
            refresh();
    });
    m_liveReload.setSingleShot(true);
    m_liveReload.setInterval(kLiveReloadDelay);
    connect(&m_liveReload, &QTimer::timeout, this, [this] { add(UserBlocEventGetFriends{}); });

    if (!m_authBloc.state().token.isEmpty())
        _onAuth();
    // Every state with a token reloads; signing out keeps the data but ends what runs for the
    // account (live changes, the unsaved status line).
    connect(&m_authBloc, &BlocBase::stateChanged, this, [this] {
        if (!m_authBloc.state().token.isEmpty())
            _onAuth();
        else
            add(UserBlocEventSignedOut{});
    });
}

// Defined here rather than in the header, where FriendsFeed is only declared: the `unique_ptr`
// needs the complete type to destroy it.
UserBloc::~UserBloc() = default;

void UserBloc::close() {
    m_statusRetry.stop();
    m_loadRetry.stop();
    m_liveReload.stop();
    m_feed.reset();
    Bloc::close();
}

QVariantMap UserBloc::userData() const {
    return state().userData ? userToVariant(*state().userData, false) : QVariantMap();
}

QVariantList UserBloc::friends() const {
    QVariantList list;
    list.reserve(state().friends.size());
    for (const auto &user : state().friends)
        list.append(userToVariant(user));
    return list;
}

QVariantList UserBloc::requests() const {
    QVariantList list;
    list.reserve(state().requests.size());
    for (const auto &user : state().requests)
        list.append(userToVariant(user));
    return list;
}

QVariantList UserBloc::myRequests() const {
    QVariantList list;
    list.reserve(state().myRequests.size());
    for (const auto &user : state().myRequests)
        list.append(searchUserToVariant(user));
    return list;
}

// A QSet has no fixed order; sorting gives screens the same list for the same set of ids.
QStringList UserBloc::busyIds() const {
    QStringList ids(state().busy.begin(), state().busy.end());
    ids.sort();
    return ids;
}

void UserBloc::setStatus(const QString &status) {
    // Typed text wins over any reload from now on, until it is saved.
    if (!m_unsavedStatus) {
        const auto &user = state().userData;
        m_unsentBase = m_serverStatus ? m_serverStatus
                       : user         ? std::optional<QString>(user->status)
                                      : std::nullopt;
    }
    m_unsavedStatus = status;
    _keepUnsent();
    add(UserBlocEventSetStatus{status});
}

void UserBloc::_keepUnsent() {
    const auto &user = state().userData;
    if (!m_unsentStore || !m_unsavedStatus || !user)
        return;
    m_unsentStore->write({user->id, *m_unsavedStatus, m_unsentBase.value_or(QString())});
}

void UserBloc::_forgetUnsent() {
    m_unsavedStatus.reset();
    m_unsentBase.reset();
    if (m_unsentStore)
        m_unsentStore->clear();
}

// The person comes from a search and need not be in any list of the state, so the whole map is
// passed instead of an id to look up.
void UserBloc::requestFriend(const QVariantMap &searchUser) {
    add(UserBlocEventRequestFriend{searchUserFromVariant(searchUser)});
}

// The full record travels in the event, so the handler still has it if the list changes meanwhile.
// An id that is no longer in the list does nothing. Returning right after `add` also ends the loop
// before it could go on over a list the event has replaced.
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

// The signed-in event goes first, so that data of another account is cleared before the new loads
// start.
void UserBloc::_onAuth() {
    const QString userId = tokenUserId(m_authBloc.state().token);
    add(UserBlocEventSignedIn{userId});
    // The place goes out after the first fresh load of this user. Its wait starts before the
    // loads are sent: a load may emit before add() returns.
    _sendUserData(userId);
    add(UserBlocEventGetUserData{});
    add(UserBlocEventGetFriends{});
    // A new token for the same user keeps the running feed; another user, or a feed that could not
    // be started, leads to a new one.
    if (!m_feed || m_feedUser != userId)
        _startFeed();
}

// Assigning `m_feed` destroys the previous feed, and Qt drops its connections with it. A null
// result leaves the bloc working from loads alone until `_onAuth` tries again.
void UserBloc::_startFeed() {
    m_feed = m_userRepository.watchFriends();
    m_feedUser = tokenUserId(m_authBloc.state().token);
    if (!m_feed)
        return;
    connect(m_feed.get(), &FriendsFeed::changed, this,
            [this](const FriendsChange &change) { add(UserBlocEventLiveChange{change}); });
    // Changes made while the connection was down were not heard: pull the lists.
    connect(m_feed.get(), &FriendsFeed::reconnected, this,
            [this] { add(UserBlocEventGetFriends{}); });
}

void UserBloc::_onSignedIn(UserBlocEventSignedIn event, Emitter emit) {
    // Another account: nothing of the previous one may be shown to it or written for it.
    const auto &current = emit.state().userData;
    if (current && !event.userId.isEmpty() && current->id != event.userId) {
        // The kept line is that account's: it stays for when it signs in again.
        m_unsavedStatus.reset();
        m_unsentBase.reset();
        m_serverStatus.reset();
        m_statusRetry.stop();
        emit(UserBlocState{});
    }
}

void UserBloc::_onSignedOut(UserBlocEventSignedOut, Emitter emit) {
    // An unsent status line is not sent behind the user's back at the next sign-in: that one
    // shows what is stored.
    _forgetUnsent();
    m_serverStatus.reset();
    m_statusRetry.stop();
    m_retryNext = m_retryFirst;
    m_loadRetry.stop();
    m_loadRetryNext = m_loadRetryFirst;
    m_liveReload.stop();
    m_feed.reset();
    m_feedUser.clear();
    const auto &state = emit.state();
    if (state.listsLoaded || state.statusNotSaved || state.statusReplaced || !state.busy.isEmpty())
        emit(state.copyWith({.statusNotSaved = false,
                             .statusReplaced = false,
                             .listsLoaded = false,
                             .busy = QSet<QString>()}));
}

// Waits for the first fresh record of this user, picks a place and writes the record back with it.
// The place is the chosen one, else the device's current one, else just the local time zone.
QCoro::Task<> UserBloc::_sendUserData(QString userId) {
    // The bloc can be destroyed while this coroutine is suspended, so `self` is tested first after
    // each wait, before any member is touched.
    QPointer<UserBloc> self(this);
    const quint64 loadsBefore = m_userDataLoads;
    // True once a load has succeeded since this call began and the record belongs to the expected
    // user. The counter matters when the same user signs in again: the old record has the right id
    // but is not fresh. An empty `userId` accepts whichever record was loaded.
    const auto isFor = [&] {
        const auto &user = state().userData;
        return m_userDataLoads > loadsBefore && user && (userId.isEmpty() || user->id == userId);
    };
    do {
        auto nextSignalTask = nextSignal(static_cast<BlocBase *>(this), &BlocBase::stateChanged);
        co_await std::move(nextSignalTask);
        if (!self || isClosed())
            co_return;
    } while (!isFor());

    // The place the user set as their own wins over the device's.
    auto choosing = m_placeStorage.getChosenUserPlace();
    std::optional<PlaceEntity> place = co_await std::move(choosing);
    // Checked again after every wait: if the account changed during the read, the place must not
    // be written to the other user's record.
    if (!self || !isFor())
        co_return;
    if (!place) {
        auto reading = m_placeStorage.getCurrentUserPlace();
        place = co_await std::move(reading);
        if (!self || !isFor())
            co_return;
    }
    if (!place) {
        UserPlace local;
        local.timezone = Timezone(QString::fromUtf8(localTimeZone().id()));
        place = local;
    }
    const auto user = PocketBaseUser(*state().userData).copyWith(place);
    try {
        auto task = m_userRepository.updateUserData(user);
        co_await std::move(task);
    } catch (...) {
        // Logged by the store; the place goes out again with the next sign-in or status.
    }
}

QCoro::Task<> UserBloc::_onGetUserData(UserBlocEventGetUserData, Emitter emit) {
    try {
        auto loading = allWithin(m_loadDeadline, m_userRepository.getUserData());
        auto [user] = co_await std::move(loading);
        if (emit.isDone())
            co_return;
        // A line left unsent by an earlier run is taken up as if just typed.
        bool restored = false;
        if (!m_unsavedStatus && m_unsentStore) {
            if (auto kept = m_unsentStore->read(); kept && kept->userId == user.id) {
                m_unsavedStatus = kept->status;
                m_unsentBase = kept->base;
                restored = true;
            }
        }
        bool replaced = false;
        if (m_unsavedStatus) {
            if (user.status == *m_unsavedStatus) {
                _forgetUnsent(); // it did arrive
            } else if (m_unsentBase && user.status != *m_unsentBase) {
                // Changed elsewhere meanwhile: that one is newer than anything sent from here.
                Log::instance().log(
                    QStringLiteral("The status line typed here gave way to a newer one"));
                _forgetUnsent();
                m_statusRetry.stop();
                replaced = true;
            } else {
                // A reload never replaces a status line typed and not yet saved.
                user.status = *m_unsavedStatus;
            }
        }
        m_serverStatus =
            replaced || !m_unsavedStatus ? std::optional<QString>(user.status) : m_unsentBase;
        ++m_userDataLoads;
        auto changes = UserBlocState::Changes{.userDataFailed = false, .userData = std::move(user)};
        if (restored && m_unsavedStatus)
            changes.statusNotSaved = true;
        if (replaced || !m_unsavedStatus)
            changes.statusNotSaved = false;
        if (replaced)
            changes.statusReplaced = true;
        emit(emit.state().copyWith(std::move(changes)));
        if (!emit.state().listsFailed)
            _loadsRecovered();
        if (m_unsavedStatus && emit.state().statusNotSaved)
            add(UserBlocEventRetryStatus{});
    } catch (...) {
        Log::instance().warning(QStringLiteral("Loading the user record failed: ") +
                                describeException(std::current_exception()));
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.isLoading = false, .userDataFailed = true}));
        _loadFailed(std::current_exception());
    }
}

QCoro::Task<> UserBloc::_onGetFriends(UserBlocEventGetFriends, Emitter emit) {
    emit(emit.state().copyWith({.isLoading = true}));
    const quint64 actionsBefore = m_actionsDone;
    const quint64 liveBefore = m_liveSeq;
    try {
        // Independent loads go out together, under one deadline.
        auto loading = allWithin(m_loadDeadline, m_userRepository.getFriends(),
                                 m_userRepository.getRequests(), m_userRepository.getMyRequests());
        auto [friends, requests, myRequests] = co_await std::move(loading);
        if (emit.isDone())
            co_return;
        UserBlocState next = emit.state().copyWith({.isLoading = false,
                                                    .listsFailed = false,
                                                    .friends = std::move(friends),
                                                    .requests = std::move(requests),
                                                    .myRequests = std::move(myRequests),
                                                    .listsLoaded = true});
        // Live changes heard while the lists were on their way may be newer than the lists:
        // they go back over them, in order (each is idempotent, and a later event corrects an
        // older one the lists already held).
        bool reload = m_actionsDone != actionsBefore;
        if (m_liveSeq != liveBefore &&
            (m_liveLog.empty() || m_liveLog.front().first > liveBefore + 1))
            reload = true; // more came than the log keeps
        for (const auto &[seq, change] : m_liveLog)
            if (seq > liveBefore)
                if (auto applied = applyLiveChange(next, change, reload))
                    next = std::move(*applied);
        emit(std::move(next));
        // An action that finished while the lists were on their way may be missing from them.
        if (reload)
            m_liveReload.start();
        // Lists that came back by themselves (a retry, a reconnect) must not leave the error of
        // the own record behind, which only a load of it clears.
        // The server answers again: the own record is asked for now, not at the next retry.
        if (!emit.state().userDataFailed) {
            _loadsRecovered();
        } else {
            m_loadRetry.stop();
            add(UserBlocEventGetUserData{});
        }
        if (m_unsavedStatus && emit.state().statusNotSaved)
            add(UserBlocEventRetryStatus{});
    } catch (...) {
        // The lists shown stay as they were; the screen shows the error beside them.
        Log::instance().warning(QStringLiteral("Loading friends failed: ") +
                                describeException(std::current_exception()));
        if (emit.isDone())
            co_return;
        emit(emit.state().copyWith({.isLoading = false, .listsFailed = true}));
        _loadFailed(std::current_exception());
    }
}

void UserBloc::_loadFailed(std::exception_ptr error) {
    if (m_authBloc.state().token.isEmpty() || m_loadRetry.isActive())
        return;
    std::chrono::milliseconds wait = m_loadRetryNext;
    try {
        std::rethrow_exception(error);
    } catch (const PocketBaseError &failure) {
        // A busy server says when to come back; never sooner, never absurdly later.
        if (const auto asked = failure.retryAfter())
            wait = std::clamp<std::chrono::milliseconds>(*asked, wait, kLoadRetryMost);
    } catch (...) {
    }
    m_loadRetryNext = std::min(m_loadRetryNext * 2, m_loadRetryLast);
    Log::instance().log(QStringLiteral("Loading again in %1 ms").arg(wait.count()));
    m_loadRetry.start(wait);
}

void UserBloc::_loadsRecovered() {
    m_loadRetry.stop();
    m_loadRetryNext = m_loadRetryFirst;
}

// Every friend action starts here. The busy mark lets one action per person run at a time, so a
// double tap sends one request; an empty id is refused as well. A caller that gets false must stop
// without calling `_failed` or `_succeeded`, since the mark is not its own.
bool UserBloc::_begin(const Emitter &emit, const QString &userId) {
    if (emit.isDone())
        return false;
    const auto state = emit.state();
    if (userId.isEmpty() || state.busy.contains(userId))
        return false;
    emit(state.copyWith({.busy = plus(state.busy, userId)}));
    return true;
}

// Has to be called from inside a catch block, because it logs the exception being handled. The
// lists are left alone; only the busy mark goes.
void UserBloc::_failed(const Emitter &emit, const QString &userId, const char *action) {
    Log::instance().handle(std::current_exception());
    if (emit.isDone())
        return;
    const auto state = emit.state();
    emit(state.copyWith({.busy = minus(state.busy, userId)}));
    Q_EMIT actionFailed(userId, QString::fromLatin1(action));
}

// `next` carries the action's change to the lists, and the busy mark is removed in the same emit.
// The signal follows the emit, so its listeners already find the new lists in the state.
void UserBloc::_succeeded(const Emitter &emit, const QString &userId, const char *action,
                          UserBlocState next) {
    if (emit.isDone())
        return;
    // A list load still on its way compares this count with the one it noted and schedules another
    // load if they differ.
    ++m_actionsDone;
    next.busy.remove(userId);
    emit(std::move(next));
    Q_EMIT actionSucceeded(userId, QString::fromLatin1(action));
}

QCoro::Task<> UserBloc::_onRequestFriend(UserBlocEventRequestFriend event, Emitter emit) {
    const QString id = event.user.id;
    if (!_begin(emit, id))
        co_return;
    FriendRequestResult result;
    try {
        auto requesting = m_userRepository.requestFriend(event.user);
        result = co_await std::move(requesting);
    } catch (...) {
        _failed(emit, id, "add");
        co_return;
    }
    if (emit.isDone())
        co_return;
    // Read after the wait, not before: live changes and loads may have altered the lists in the
    // meantime.
    const auto state = emit.state();
    if (result == FriendRequestResult::Requested) {
        _succeeded(emit, id, "add",
                   state.copyWith({.myRequests = with(state.myRequests, event.user)}));
        co_return;
    }
    // They had asked first (or were a friend already): a friend now.
    UserEntity added{event.user.id,
                     event.user.email,
                     event.user.name,
                     {},
                     event.user.avatar.value_or(QString()),
                     {}};
    // The row built from the search result has no status line or place, so a fuller record is
    // preferred if one is known. Requests are looked at last and win over friends.
    for (const auto &known : state.friends)
        if (known.id == id)
            added = known;
    for (const auto &request : state.requests)
        if (request.id == id)
            added = request;
    _succeeded(emit, id, "add",
               state.copyWith({.friends = with(state.friends, added),
                               .requests = without(state.requests, id),
                               .myRequests = without(state.myRequests, id)}));
}

QCoro::Task<> UserBloc::_onAcceptRequest(UserBlocEventAcceptFriend event, Emitter emit) {
    const QString id = event.user.id;
    if (!_begin(emit, id))
        co_return;
    std::optional<UserEntity> accepted;
    try {
        auto accepting = m_userRepository.acceptFriendRequest(event.user);
        accepted = co_await std::move(accepting);
    } catch (...) {
        _failed(emit, id, "accept");
        co_return;
    }
    if (emit.isDone())
        co_return;
    const auto state = emit.state();
    // The request showed what the rules let a stranger see; the friend comes complete from
    // the backend's answer, or from a live change heard meanwhile, else from the next load.
    UserEntity added = event.user;
    bool known = false;
    if (accepted) {
        added = std::move(*accepted);
        known = true;
    } else {
        for (const auto &existing : state.friends)
            if (existing.id == id) {
                added = existing;
                known = true;
            }
    }
    _succeeded(emit, id, "accept",
               state.copyWith({.friends = with(state.friends, added),
                               .requests = without(state.requests, id),
                               .myRequests = without(state.myRequests, id)}));
    if (!known)
        m_liveReload.start();
}

QCoro::Task<> UserBloc::_onRejectRequest(UserBlocEventRejectFriend event, Emitter emit) {
    const QString id = event.user.id;
    if (!_begin(emit, id))
        co_return;
    try {
        auto rejecting = m_userRepository.rejectFriendRequest(event.user);
        co_await std::move(rejecting);
    } catch (...) {
        _failed(emit, id, "decline");
        co_return;
    }
    if (emit.isDone())
        co_return;
    const auto state = emit.state();
    _succeeded(emit, id, "decline", state.copyWith({.requests = without(state.requests, id)}));
}

QCoro::Task<> UserBloc::_onCancelRequest(UserBlocEventCancelFriendRequest event, Emitter emit) {
    const QString id = event.user.id;
    if (!_begin(emit, id))
        co_return;
    try {
        auto cancelling = m_userRepository.cancelFriendRequest(event.user);
        co_await std::move(cancelling);
    } catch (...) {
        _failed(emit, id, "cancel");
        co_return;
    }
    if (emit.isDone())
        co_return;
    const auto state = emit.state();
    _succeeded(emit, id, "cancel", state.copyWith({.myRequests = without(state.myRequests, id)}));
}

QCoro::Task<> UserBloc::_onRemoveFriend(UserBlocEventRemoveFriend event, Emitter emit) {
    const QString id = event.user.id;
    if (!_begin(emit, id))
        co_return;
    // The card disappears at once.
    emit(emit.state().copyWith({.friends = without(emit.state().friends, id)}));
    try {
        auto removing = m_userRepository.removeFriend(event.user);
        co_await std::move(removing);
    } catch (...) {
        Log::instance().handle(std::current_exception());
        if (emit.isDone())
            co_return;
        const auto state = emit.state();
        // `_failed` would clear the busy mark only; here the card has to come back in the same
        // emit. It goes to the end of the list, or replaces the row if a load has brought it back
        // already.
        emit(state.copyWith(
            {.friends = with(state.friends, event.user), .busy = minus(state.busy, id)}));
        Q_EMIT actionFailed(id, QStringLiteral("delete"));
        co_return;
    }
    if (emit.isDone())
        co_return;
    const auto state = emit.state();
    // A reload that overlapped the removal may have brought the card back.
    _succeeded(emit, id, "delete", state.copyWith({.friends = without(state.friends, id)}));
}

QCoro::Task<> UserBloc::_onSetStatus(UserBlocEventSetStatus event, Emitter emit) {
    if (!emit.state().userData)
        throw Failure(QStringLiteral("The status line cannot be set before the user is loaded"));
    m_unsavedStatus = event.status;
    m_statusRetry.stop();
    const auto user = PocketBaseUser(*emit.state().userData).copyWith(std::nullopt, event.status);
    emit(emit.state().copyWith(
        {.isUpdateLoading = true, .statusReplaced = false, .userData = user}));
    bool saved = true;
    try {
        auto task7 = allWithin(m_loadDeadline, completion(m_userRepository.updateUserData(user)));
        co_await std::move(task7);
    } catch (...) {
        // The text stays on screen, marked as not saved, and goes out again later.
        saved = false;
    }
    if (emit.isDone())
        co_return;
    _statusSent(event.status, saved);
    auto current = emit.state();
    UserEntity shown = current.userData.value_or(user);
    if (m_unsavedStatus)
        shown.status = *m_unsavedStatus;
    // Not saved means a send failed; a newer text still waiting for its debounce is not that.
    emit(current.copyWith({.isUpdateLoading = false, .statusNotSaved = !saved, .userData = shown}));
}

QCoro::Task<> UserBloc::_onRetryStatus(UserBlocEventRetryStatus event, Emitter emit) {
    // One retry at a time: two would race each other's answers.
    if (m_retryingStatus)
        co_return;
    m_retryingStatus = true;
    QPointer<UserBloc> self(this);
    auto retrying = _retryStatus(event, emit);
    co_await std::move(retrying);
    if (self)
        m_retryingStatus = false;
}

QCoro::Task<> UserBloc::_retryStatus(UserBlocEventRetryStatus, Emitter emit) {
    if (!m_unsavedStatus || !emit.state().userData || !emit.state().statusNotSaved ||
        emit.state().isUpdateLoading)
        co_return;
    const QString status = *m_unsavedStatus;
    m_statusRetry.stop();
    bool saved = true;
    try {
        // What the backend holds now decides: a line changed elsewhere meanwhile is newer than
        // this one, which never reached anybody.
        auto reading = allWithin(m_loadDeadline, m_userRepository.getUserData());
        auto [current] = co_await std::move(reading);
        if (emit.isDone() || m_unsavedStatus != status)
            co_return;
        if (current.status == status) {
            _statusSent(status, true);
            emit(emit.state().copyWith({.statusNotSaved = false}));
            co_return;
        }
        if (m_unsentBase && current.status != *m_unsentBase) {
            Log::instance().log(
                QStringLiteral("The status line typed here gave way to a newer one"));
            _forgetUnsent();
            m_serverStatus = current.status;
            UserEntity shown = *emit.state().userData;
            shown.status = current.status;
            emit(emit.state().copyWith(
                {.statusNotSaved = false, .statusReplaced = true, .userData = shown}));
            co_return;
        }
        const auto user = PocketBaseUser(*emit.state().userData).copyWith(std::nullopt, status);
        auto sending = allWithin(m_loadDeadline, completion(m_userRepository.updateUserData(user)));
        co_await std::move(sending);
    } catch (...) {
        saved = false;
    }
    if (emit.isDone())
        co_return;
    _statusSent(status, saved);
    if (!m_unsavedStatus)
        emit(emit.state().copyWith({.statusNotSaved = false}));
}

void UserBloc::_statusSent(const QString &status, bool saved) {
    if (saved) {
        m_serverStatus = status;
        // A newer text typed meanwhile is still to be saved.
        if (m_unsavedStatus == status)
            _forgetUnsent();
        else if (m_unsavedStatus)
            m_unsentBase = status;
        m_retryNext = m_retryFirst;
        return;
    }
    if (m_unsavedStatus != status || m_authBloc.state().token.isEmpty())
        return;
    m_statusRetry.start(m_retryNext);
    m_retryNext = std::min(m_retryNext * 2, m_retryLast);
}

void UserBloc::_onLiveChange(UserBlocEventLiveChange event, Emitter emit) {
    // Logged before it is applied, and even if it changes nothing now: a load on its way may bring
    // lists for which it does matter.
    m_liveLog.emplace_back(++m_liveSeq, event.change);
    while (m_liveLog.size() > kLiveLogSize)
        m_liveLog.pop_front();
    bool reload = false;
    if (auto next = applyLiveChange(emit.state(), event.change, reload))
        emit(std::move(*next));
    // Starting a running timer begins its wait anew, so a burst of such changes ends in one load.
    if (reload)
        m_liveReload.start();
}

} // namespace hourlune
