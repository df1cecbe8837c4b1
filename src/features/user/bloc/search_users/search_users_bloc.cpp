/*
 * Searches users and labels each one found with its relation to the signed-in user. Typed searches
 * pass through a debounce and refreshes through a restartable transformer, but both end in _run(),
 * which emits the loading state, asks the repository and emits the rows. Relations are not stored
 * with the rows: results() works them out from the UserBloc state on each read. When that state
 * changes, an event emits the current search state again so that the rows are read anew.
 */
#include "features/user/bloc/search_users/search_users_bloc.h"

#include "features/user/bloc/user/user_bloc.h"
#include "features/user/domain/repositories/user_repository.h"

#include <QSet>

#include "features/user/bloc/user/user_bloc_state.h"

namespace hourlune {

SearchUsersBlocState
SearchUsersBlocState::copyWith(std::optional<bool> newIsLoading,
                               std::optional<QList<SearchUser>> newResults) const {
    return SearchUsersBlocState{newIsLoading ? *newIsLoading : isLoading,
                                newResults ? std::move(*newResults) : results};
}

QString SearchUsersBlocState::toString() const {
    return QStringLiteral("SearchUsersBlocState(isLoading: %1, results: %2)")
        .arg(isLoading)
        .arg(results.size());
}

QString SearchUsersSearch::toString() const {
    return QStringLiteral("SearchUsersSearch(%1)").arg(query);
}

QString SearchUsersRefresh::toString() const {
    return QStringLiteral("SearchUsersRefresh(%1)").arg(query);
}

// The first match wins: an id in both the friends and myRequests lists reads "friend", and one in
// both request lists reads "requested".
QString SearchUsersBloc::relationOf(const QString &id) const {
    const auto &users = m_userBloc.state();
    const auto has = [&](const auto &list) {
        return std::any_of(list.begin(), list.end(),
                           [&](const auto &entry) { return entry.id == id; });
    };
    if (has(users.friends))
        return QStringLiteral("friend");
    if (has(users.myRequests))
        return QStringLiteral("requested");
    if (has(users.requests))
        return QStringLiteral("askedYou");
    return QStringLiteral("none");
}

QVariantList SearchUsersBloc::results() const {
    QVariantList list;
    for (const auto &user : state().results) {
        QVariantMap map = searchUserToVariant(user);
        map.insert(QStringLiteral("relation"), relationOf(user.id));
        list.append(map);
    }
    return list;
}

SearchUsersBloc::SearchUsersBloc(UserBloc &userBloc, UserRepository &userRepository,
                                 std::chrono::milliseconds debounce, QObject *parent)
    : Bloc(SearchUsersBlocState{}, parent)
    , m_userBloc(userBloc)
    , m_userRepository(userRepository) {
    on<SearchUsersSearch>(&SearchUsersBloc::_onSearch, EventTransformer::debounce(debounce));
    on<SearchUsersRefresh>(&SearchUsersBloc::_onRefresh, EventTransformer::restartable());
    on<SearchUsersRelationsChanged>(&SearchUsersBloc::_onRelationsChanged);
    // A row's relation follows the friends state: after "Add" it reads "requested" at once.
    connect(&m_userBloc, &BlocBase::stateChanged, this, [this] {
        // Without rows there is no relation to bring up to date, so no event is added.
        if (!state().results.isEmpty())
            add(SearchUsersRelationsChanged{});
    });
}

void SearchUsersBloc::_onRelationsChanged(SearchUsersRelationsChanged, Emitter emit) {
    // Nothing in the state differs; emitting it is what makes readers of results() fetch the
    // relations again.
    emit(emit.state().copyWith());
}

QCoro::Task<> SearchUsersBloc::_onSearch(SearchUsersSearch event, Emitter emit) {
    auto running = _run(std::move(event.query), std::move(emit));
    co_await std::move(running);
}

QCoro::Task<> SearchUsersBloc::_onRefresh(SearchUsersRefresh event, Emitter emit) {
    auto running = _run(std::move(event.query), std::move(emit));
    co_await std::move(running);
}

QCoro::Task<> SearchUsersBloc::_run(QString query, Emitter emit) {
    // An empty query drops the rows without asking the repository. A refresh() before any search
    // also ends here, since m_lastQuery starts empty.
    if (query.isEmpty()) {
        emit(emit.state().copyWith(std::nullopt, QList<SearchUser>{}));
        co_return;
    }
    // Only the flag changes, so the previous rows stay readable during the search.
    emit(emit.state().copyWith(true));
    QList<SearchUser> found;
    try {
        auto task = m_userRepository.searchUsers(query);
        found = co_await std::move(task);
    } catch (...) {
        // The rows of the last successful search survive a failure. A run whose emitter is done
        // leaves the state alone, but its error is still passed on.
        if (!emit.isDone())
            emit(emit.state().copyWith(false));
        throw;
    }
    if (emit.isDone())
        co_return;
    // Nobody adds themselves.
    const auto &me = m_userBloc.state().userData;
    // The user data is read after the wait, so it is the current one that counts; while there is
    // none, no row can be matched and the list stays as found.
    if (me)
        found.removeIf([&](const SearchUser &user) { return user.id == me->id; });
    // Rows and flag change in one state, so no reader sees loading finished with the old rows
    // still in place.
    emit(emit.state().copyWith(false, std::move(found)));
}

} // namespace hourlune
