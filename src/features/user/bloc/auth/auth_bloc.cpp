/*
 * Keeps the sign-in state by turning outside happenings into events whose handlers emit new
 * states. A token, whether already stored at construction or fresh from the browser, arrives as
 * AuthBlocEventSuccess, and the repository's sessionEnded signal is turned into an event as well.
 * Sign-in and logout suspend while the repository works, so they check afterwards that the bloc or
 * its emitter is still there. m_loginGeneration links cancelLogin() to the sign-ins under way:
 * each remembers the number it started with and counts only while that number is current.
 */
#include "features/user/bloc/auth/auth_bloc.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/domain/repositories/auth_repository.h"

namespace hourlune {

// An argument left out keeps the old value, which is not the same as an empty one: std::nullopt
// keeps the token, while QString() clears it and so signs the app out.
AuthBlocState AuthBlocState::copyWith(std::optional<QString> newToken,
                                      std::optional<bool> newSessionExpired,
                                      std::optional<bool> newLoginFailed) const {
    return AuthBlocState{newToken ? *newToken : token,
                         newSessionExpired ? *newSessionExpired : sessionExpired,
                         newLoginFailed ? *newLoginFailed : loginFailed};
}

QString AuthBlocState::toString() const {
    return QStringLiteral("AuthBlocState(token: %1 chars, sessionExpired: %2, loginFailed: %3)")
        .arg(token.size())
        .arg(sessionExpired)
        .arg(loginFailed);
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
    on<AuthBlocEventSessionEnded>(&AuthBloc::_onSessionEnded);
    on<AuthBlocEventLoginFailed>(&AuthBloc::_onLoginFailed);
    connect(&m_pocketBase, &PocketBaseRepository::sessionEnded, this,
            [this] { add(AuthBlocEventSessionEnded{}); });
    _init();
}

QString AuthBloc::notice() const {
    // An expired session wins when both flags are set, as happens when a session ends after a
    // failed sign-in.
    if (state().sessionExpired)
        return QString::fromLatin1(kSessionExpiredNotice);
    return state().loginFailed ? QString::fromLatin1(kLoginFailedNotice) : QString();
}

QCoro::Task<> AuthBloc::_init() {
    QPointer<AuthBloc> self(this);
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    // The bloc may be destroyed while the client is being prepared, and add() below needs it
    // alive.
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

bool AuthBloc::backendConfigured() const {
    return m_pocketBase.backendProblem().isEmpty();
}

QString AuthBloc::refusedBackendAddress() const {
    return m_pocketBase.backendRefused() ? m_pocketBase.baseUrl() : QString();
}

QCoro::Task<> AuthBloc::_onLoginByGoogle(AuthBlocEventLoginByGoogle, Emitter emit) {
    QPointer<AuthBloc> self(this);
    // A sign-in started at 0 and cancelled once finds 1 when its token arrives, and is discarded.
    // Starting another sign-in does not raise the number, so only cancelLogin() invalidates the
    // earlier ones.
    const int generation = m_loginGeneration;
    // Takes down the notice of the previous attempt before the new one begins to wait.
    if (emit.state().loginFailed)
        emit(emit.state().copyWith(std::nullopt, std::nullopt, false));
    QString token;
    try {
        auto signingIn = m_authRepository.loginByGoogle();
        token = co_await std::move(signingIn);
    } catch (...) {
        // Said at once (a dropped connection to the server cannot finish the sign-in any more),
        // then reported as every failed sign-in is.
        if (self && generation == m_loginGeneration)
            add(AuthBlocEventLoginFailed{});
        throw;
    }
    if (!self)
        co_return;
    if (generation != m_loginGeneration) {
        // The user gave this sign-in up; the browser finished it anyway. The client already
        // holds the new sign-in, so drop it rather than signing in behind the user's back.
        Log::instance().log(QStringLiteral("Sign-in finished after it was cancelled; discarded"));
        // Logs out only while the state is signed out; if another sign-in has succeeded meanwhile,
        // logging out here would end that one.
        if (state().token.isEmpty()) {
            auto task = m_authRepository.logout();
            co_await std::move(task);
        }
        co_return;
    }
    add(AuthBlocEventSuccess{token});
}

void AuthBloc::_onLoginFailed(AuthBlocEventLoginFailed, Emitter emit) {
    // A late failure must not put a notice over a working sign-in, so the state stays as it is
    // when a token is held. The signal still goes out, because whoever waits for the browser has
    // to stop waiting.
    if (emit.state().token.isEmpty())
        emit(emit.state().copyWith(std::nullopt, std::nullopt, true));
    Q_EMIT loginFailed();
}

void AuthBloc::_onAuthSuccess(AuthBlocEventSuccess event, Emitter emit) {
    emit(emit.state().copyWith(event.token, false, false));
}

QCoro::Task<> AuthBloc::_onLogout(AuthBlocEventLogout, Emitter emit) {
    // If this throws, the emit below is not reached and the state keeps its token.
    auto loggingOut = m_authRepository.logout();
    co_await std::move(loggingOut);
    // The container may be gone by now: then there is nothing left to change.
    if (emit.isDone())
        co_return;
    emit(emit.state().copyWith(QString(), false));
}

void AuthBloc::_onSessionEnded(AuthBlocEventSessionEnded, Emitter emit) {
    // The empty token and the flag go out in one state, so notice() can explain the sign-out as
    // soon as it shows.
    emit(emit.state().copyWith(QString(), true));
}

} // namespace hourlune
