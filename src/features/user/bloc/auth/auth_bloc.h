#pragma once

#include "features/user/bloc/auth/auth_bloc_state.h"
#include "features/user/domain/repositories/auth_repository.h"
#include "shared/bloc/bloc.h"

#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace hourlune {

class AuthRepository;
class KnownAccounts;
class PocketBaseRepository;

// Whether the app is signed in, mirrored from the backend client's auth store.
class AuthBloc : public Bloc<AuthBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY stateChanged)
    // False when no usable backend is set: there is nothing to sign in to.
    Q_PROPERTY(bool backendConfigured READ backendConfigured NOTIFY backendChanged)
    // The address set but refused (not https, nor http to this computer); "" otherwise.
    Q_PROPERTY(QString refusedBackendAddress READ refusedBackendAddress NOTIFY backendChanged)
    // The backend's OAuth2 providers besides Google: [{name, displayName}], in its order.
    Q_PROPERTY(QVariantList otherProviders READ otherProviders NOTIFY providersChanged)
    // Signed in to an account this device has not used before: shown for the person to confirm.
    Q_PROPERTY(bool confirming READ confirming NOTIFY stateChanged)
    // {name, email} of that account; empty when there is none.
    Q_PROPERTY(QVariantMap pendingAccount READ pendingAccount NOTIFY stateChanged)
    // Why the app is signed out when the user did not ask for it ("" otherwise).
    Q_PROPERTY(QString notice READ notice NOTIFY stateChanged)

public:
    // `knownAccounts`: the user's preferences when not given.
    AuthBloc(AuthRepository &authRepository, PocketBaseRepository &pocketBase,
             std::shared_ptr<KnownAccounts> knownAccounts = {}, QObject *parent = nullptr);

    // Translated where shown; the markers keep them in the Russian catalogue's checks.
    static constexpr const char *kSessionExpiredNotice =
        QT_TRANSLATE_NOOP("AppLocalizations", "Your sign-in has expired. Please sign in again.");
    static constexpr const char *kLoginFailedNotice =
        QT_TRANSLATE_NOOP("AppLocalizations", "Sign-in did not finish. Please try again.");

    bool signedIn() const { return !state().token.isEmpty(); }
    QString notice() const;

    Q_INVOKABLE void loginByGoogle() { add(AuthBlocEventLoginByGoogle{}); }
    Q_INVOKABLE void loginWith(const QString &provider) { add(AuthBlocEventLoginWith{provider}); }
    QVariantList otherProviders() const;
    // Reads the server's sign-in providers again (the sign-in screen asks when it is shown).
    Q_INVOKABLE void refreshProviders() { _loadProviders(); }
    Q_INVOKABLE void logout() { add(AuthBlocEventLogout{}); }
    // The answers to "Signed in as …": mine ("Continue"), or not ("Not me": signs out).
    Q_INVOKABLE void confirmAccount() { add(AuthBlocEventConfirmAccount{}); }
    Q_INVOKABLE void rejectAccount() { add(AuthBlocEventRejectAccount{}); }
    bool confirming() const { return state().pending.has_value(); }
    QVariantMap pendingAccount() const;
    // Gives up the sign-ins started so far (the user cancelled, or the wait ran out): a token
    // that still arrives for one of them is signed out again instead of signing the app in.
    Q_INVOKABLE void cancelLogin() { ++m_loginGeneration; }

    bool backendConfigured() const;
    QString refusedBackendAddress() const;

Q_SIGNALS:
    // A sign-in ended without a token: the wait for the browser is over (see notice).
    void loginFailed();
    // The backend's address changed (the properties about it are read again).
    void backendChanged();
    void providersChanged();

private:
    void _onLoginFailed(AuthBlocEventLoginFailed event, Emitter emit);
    QCoro::Task<> _init();
    QCoro::Task<> _onLoginByGoogle(AuthBlocEventLoginByGoogle event, Emitter emit);
    QCoro::Task<> _onLoginWith(AuthBlocEventLoginWith event, Emitter emit);
    QCoro::Task<> _signIn(QString provider, Emitter emit);
    QCoro::Task<> _loadProviders();
    void _onBackendChanged(AuthBlocEventBackendChanged event, Emitter emit);
    QCoro::Task<> _onAuthSuccess(AuthBlocEventSuccess event, Emitter emit);
    void _onConfirmAccount(AuthBlocEventConfirmAccount event, Emitter emit);
    QCoro::Task<> _onRejectAccount(AuthBlocEventRejectAccount event, Emitter emit);
    QCoro::Task<> _onLogout(AuthBlocEventLogout event, Emitter emit);
    void _onSessionEnded(AuthBlocEventSessionEnded event, Emitter emit);

    AuthRepository &m_authRepository;
    PocketBaseRepository &m_pocketBase;
    std::shared_ptr<KnownAccounts> m_knownAccounts;
    // The backend's sign-in providers as it last listed them.
    std::vector<SignInProvider> m_providers;
    int m_loginGeneration = 0;
};

} // namespace hourlune
