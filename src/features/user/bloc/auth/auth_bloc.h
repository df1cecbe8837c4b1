#pragma once

#include "features/user/bloc/auth/auth_bloc_state.h"
#include "shared/bloc/bloc.h"

namespace hourlune {

class AuthRepository;
class PocketBaseRepository;

// Whether the app is signed in, mirrored from the backend client's auth store.
class AuthBloc : public Bloc<AuthBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)

public:
    AuthBloc(AuthRepository &authRepository, PocketBaseRepository &pocketBase,
             QObject *parent = nullptr);

    bool signedIn() const { return !state().token.isEmpty(); }

    Q_INVOKABLE void loginByGoogle() { add(AuthBlocEventLoginByGoogle{}); }
    Q_INVOKABLE void logout() { add(AuthBlocEventLogout{}); }

private:
    QCoro::Task<> _init();
    QCoro::Task<> _onLoginByGoogle(AuthBlocEventLoginByGoogle event, Emitter emit);
    void _onAuthSuccess(AuthBlocEventSuccess event, Emitter emit);
    QCoro::Task<> _onLogout(AuthBlocEventLogout event, Emitter emit);

    AuthRepository &m_authRepository;
    PocketBaseRepository &m_pocketBase;
};

} // namespace hourlune
