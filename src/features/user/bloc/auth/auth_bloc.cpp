#include "features/user/bloc/auth/auth_bloc.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/domain/repositories/auth_repository.h"

namespace hourlune {

AuthBlocState AuthBlocState::copyWith(std::optional<QString> newToken) const {
    return AuthBlocState{newToken ? *newToken : token};
}

QString AuthBlocState::toString() const {
    return QStringLiteral("AuthBlocState(token: %1 chars)").arg(token.size());
}

QString AuthBlocEventSuccess::toString() const {
    return QStringLiteral("AuthBlocEventSuccess(token: %1 chars)").arg(token.size());
}

AuthBloc::AuthBloc(AuthRepository &authRepository, PocketBaseRepository &pocketBase,
                   QObject *parent)
    : Bloc(AuthBlocState{}, parent)
    , m_authRepository(authRepository)
    , m_pocketBase(pocketBase) {
    on<AuthBlocEventLoginByGoogle>(&AuthBloc::_onLoginByGoogle);
    on<AuthBlocEventSuccess>(&AuthBloc::_onAuthSuccess);
    on<AuthBlocEventLogout>(&AuthBloc::_onLogout);
    _init();
}

QCoro::Task<> AuthBloc::_init() {
    QPointer<AuthBloc> self(this);
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    if (!self)
        co_return;
    const auto &store = pb->authStore();
    auto &log = Log::instance();
    log.log(QStringLiteral("Token: %1").arg(store.token().size()));
    log.log(QStringLiteral("AuthStore.model: %1")
                .arg(store.record().is_null() ? QStringLiteral("null")
                                              : QString::fromStdString(store.record().dump())));
    log.log(QStringLiteral("AuthStore.isValid: %1")
                .arg(store.isValid() ? QStringLiteral("true") : QStringLiteral("false")));
    if (!store.token().isEmpty())
        add(AuthBlocEventSuccess{store.token()});
}

QCoro::Task<> AuthBloc::_onLoginByGoogle(AuthBlocEventLoginByGoogle, Emitter) {
    QPointer<AuthBloc> self(this);
    auto loginByGoogle = m_authRepository.loginByGoogle();
    const QString token = co_await std::move(loginByGoogle);
    if (self)
        add(AuthBlocEventSuccess{token});
}

void AuthBloc::_onAuthSuccess(AuthBlocEventSuccess event, Emitter emit) {
    emit(emit.state().copyWith(event.token));
}

QCoro::Task<> AuthBloc::_onLogout(AuthBlocEventLogout, Emitter emit) {
    auto logout = m_authRepository.logout();
    co_await std::move(logout);
    emit(emit.state().copyWith(QString()));
}

} // namespace hourlune
