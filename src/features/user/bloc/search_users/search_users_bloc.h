#pragma once

#include "features/user/domain/entities/search_user.h"
#include "shared/bloc/bloc.h"

#include <QList>
#include <QVariantList>
#include <chrono>
#include <optional>

namespace hourlune {

class UserBloc;
class UserRepository;

struct SearchUsersBlocState {
    bool isLoading = false;
    QList<SearchUser> results;

    SearchUsersBlocState copyWith(std::optional<bool> isLoading = std::nullopt,
                                  std::optional<QList<SearchUser>> results = std::nullopt) const;
    QString toString() const;
};

struct SearchUsersSearch {
    QString query;
    QString toString() const;
};

// The e-mail search; hides users who are already friends or in a request.
class SearchUsersBloc : public Bloc<SearchUsersBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // Maps with "id", "name", "email", "avatar".
    Q_PROPERTY(QVariantList results READ results NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kSearchDebounce{500};

    SearchUsersBloc(UserBloc &userBloc, UserRepository &userRepository,
                    std::chrono::milliseconds debounce = kSearchDebounce,
                    QObject *parent = nullptr);

    bool isLoading() const { return state().isLoading; }
    QVariantList results() const;
    Q_INVOKABLE void search(const QString &query) { add(SearchUsersSearch{query}); }

private:
    QCoro::Task<> _onSearch(SearchUsersSearch event, Emitter emit);

    UserBloc &m_userBloc;
    UserRepository &m_userRepository;
};

} // namespace hourlune
