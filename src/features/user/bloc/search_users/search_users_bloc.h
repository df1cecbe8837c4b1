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

// Internal: the last query again, at once.
struct SearchUsersRefresh {
    QString query;
    QString toString() const;
};

// Internal: the friends and requests changed, so the rows' relations did.
struct SearchUsersRelationsChanged {
    QString toString() const { return QStringLiteral("SearchUsersRelationsChanged"); }
};

// The e-mail search. Each result says how it relates to the signed-in user, who is never among
// them.
class SearchUsersBloc : public Bloc<SearchUsersBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY stateChanged)
    // Maps with "id", "name", "email", "avatar" and "relation": "none", "friend", "requested"
    // (I asked them) or "askedYou" (they asked me), following the friends state as it changes.
    Q_PROPERTY(QVariantList results READ results NOTIFY stateChanged)

public:
    static constexpr std::chrono::milliseconds kSearchDebounce{500};

    SearchUsersBloc(UserBloc &userBloc, UserRepository &userRepository,
                    std::chrono::milliseconds debounce = kSearchDebounce,
                    QObject *parent = nullptr);

    bool isLoading() const { return state().isLoading; }
    QVariantList results() const;
    Q_INVOKABLE void search(const QString &query) {
        m_lastQuery = query;
        add(SearchUsersSearch{query});
    }
    // Runs the last query again (the results may be stale).
    Q_INVOKABLE void refresh() { add(SearchUsersRefresh{m_lastQuery}); }

    // "none", "friend", "requested" or "askedYou" for the user `id`.
    QString relationOf(const QString &id) const;

private:
    QCoro::Task<> _onSearch(SearchUsersSearch event, Emitter emit);
    QCoro::Task<> _onRefresh(SearchUsersRefresh event, Emitter emit);
    void _onRelationsChanged(SearchUsersRelationsChanged event, Emitter emit);
    QCoro::Task<> _run(QString query, Emitter emit);

    UserBloc &m_userBloc;
    UserRepository &m_userRepository;
    QString m_lastQuery;
};

} // namespace hourlune
