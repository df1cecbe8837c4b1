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

QVariantList SearchUsersBloc::results() const {
    QVariantList list;
    for (const auto &user : state().results)
        list.append(searchUserToVariant(user));
    return list;
}

SearchUsersBloc::SearchUsersBloc(UserBloc &userBloc, UserRepository &userRepository,
                                 std::chrono::milliseconds debounce, QObject *parent)
    : Bloc(SearchUsersBlocState{}, parent)
    , m_userBloc(userBloc)
    , m_userRepository(userRepository) {
    on<SearchUsersSearch>(&SearchUsersBloc::_onSearch, EventTransformer::debounce(debounce));
}

QCoro::Task<> SearchUsersBloc::_onSearch(SearchUsersSearch event, Emitter emit) {
    if (event.query.isEmpty()) {
        emit(emit.state().copyWith(std::nullopt, QList<SearchUser>{}));
        co_return;
    }
    emit(emit.state().copyWith(true));
    QList<SearchUser> found;
    try {
        auto task = m_userRepository.searchUsers(event.query);
        found = co_await std::move(task);
    } catch (...) {
        if (!emit.isDone())
            emit(emit.state().copyWith(false));
        throw;
    }
    if (emit.isDone())
        co_return;
    QSet<QString> known;
    const auto &users = m_userBloc.state();
    for (const auto &user : users.friends)
        known.insert(user.id);
    for (const auto &user : users.requests)
        known.insert(user.id);
    for (const auto &user : users.myRequests)
        known.insert(user.id);
    found.removeIf([&](const SearchUser &user) { return known.contains(user.id); });
    emit(emit.state().copyWith(false, std::move(found)));
}

} // namespace hourlune
