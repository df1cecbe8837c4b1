/*
 * Keeps the app's sign-in state in step with the backend client, and holds back a sign-in to an
 * account new to this device until the user confirms it. Requests, the client's signals and a
 * token kept from an earlier run arrive as events, which the handlers turn into states. Restored
 * and fresh tokens both end in AuthBlocEventSuccess, whose handler chooses between signed in and
 * pending. While pending, the state's own token is empty and the real one sits inside the pending
 * account. The login generation tells sign-ins still wanted from those given up.
 */
#include "features/user/bloc/auth/auth_bloc.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "features/user/data/storage/known_accounts.h"
#include "features/user/domain/repositories/auth_repository.h"

namespace hourlune {

// An argument left as nullopt keeps the present value, while an empty QString is a value and
// clears the token. The pending account has no argument and is carried over, so a handler that
// ends the waiting must reset it on the copy.
AuthBlocState AuthBlocState::copyWith(std::optional<QString> newToken,
                                      std::optional<bool> newSessionExpired,
                                      std::optional<bool> newLoginFailed) const {
    return AuthBlocState{newToken ? *newToken : token, pending,
                         newSessionExpired ? *newSessionExpired : sessionExpired,
                         newLoginFailed ? *newLoginFailed : loginFailed};
}

// Gives the lengths of the tokens instead of their text, so a printed state cannot be used to sign
// in.
QString AuthBlocState::toString() const {
    return QStringLiteral("AuthBlocState(token: %1 chars, pending: %2, sessionExpired: %3, "
                          "loginFailed: %4)")
        .arg(token.size())
        .arg(pending ? QStringLiteral("%1 chars").arg(pending->token.size())
                     : QStringLiteral("none"))
        .arg(sessionExpired)
        .arg(loginFailed);
}

QString AuthBlocEventSuccess::toString() const {
    return QStringLiteral("AuthBlocEventSuccess(token: %1 chars, restored: %2)")
        .arg(token.size())
        .arg(restored);
}

// Both repositories are held by reference and must outlive the bloc.
AuthBloc::AuthBloc(AuthRepository &authRepository, PocketBaseRepository &pocketBase,
                   std::shared_ptr<KnownAccounts> knownAccounts, QObject *parent)
    : Bloc(AuthBlocState{}, parent)
    , m_authRepository(authRepository)
    , m_pocketBase(pocketBase)
    , m_knownAccounts(knownAccounts ? std::move(knownAccounts)
                                    : std::make_shared<SettingsKnownAccounts>()) {
    on<AuthBlocEventConfirmAccount>(&AuthBloc::_onConfirmAccount);
    on<AuthBlocEventLoginWith>(&AuthBloc::_onLoginWith);
    on<AuthBlocEventBackendChanged>(&AuthBloc::_onBackendChanged);
    // The event resets the sign-in state, but the properties about the address read the repository
    // directly, so they need a signal of their own.
    connect(&m_pocketBase, &PocketBaseRepository::backendChanged, this, [this] {
        add(AuthBlocEventBackendChanged{});
        Q_EMIT backendChanged();
    });
    on<AuthBlocEventRejectAccount>(&AuthBloc::_onRejectAccount);
    on<AuthBlocEventLoginByGoogle>(&AuthBloc::_onLoginByGoogle);
    on<AuthBlocEventSuccess>(&AuthBloc::_onAuthSuccess);
    on<AuthBlocEventLogout>(&AuthBloc::_onLogout);
    on<AuthBlocEventSessionEnded>(&AuthBloc::_onSessionEnded);
    on<AuthBlocEventLoginFailed>(&AuthBloc::_onLoginFailed);
    connect(&m_pocketBase, &PocketBaseRepository::sessionEnded, this,
            [this] { add(AuthBlocEventSessionEnded{}); });
    // Comes after the handlers are registered: the coroutine starts running at once and may add
    // AuthBlocEventSuccess.
    _init();
}

// An expired session wins over a failed sign-in when both flags are set.
QString AuthBloc::notice() const {
    if (state().sessionExpired)
        return QString::fromLatin1(kSessionExpiredNotice);
    return state().loginFailed ? QString::fromLatin1(kLoginFailedNotice) : QString();
}

// Restores the sign-in the client kept. The bloc may be destroyed while the client is awaited,
// hence the guarded pointer, tested before any member is used again.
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
    // Marked as restored, which lets the success handler accept it without asking as long as known
    // accounts are not in use yet. Without a token the initial signed-out state stands.
    if (!store.token().isEmpty())
        add(AuthBlocEventSuccess{store.token(), true});
}

QCoro::Task<> AuthBloc::_loadProviders() {
    QPointer<AuthBloc> self(this);
    // The client for the address in effect once any change of server has finished.
    auto pbTask = m_pocketBase.pb();
    co_await std::move(pbTask);
    if (!self || !m_pocketBase.backendProblem().isEmpty())
        co_return;
    // Remembered so that a listing which arrives after a change of server is dropped instead of
    // being shown for the new one.
    const QString server = m_pocketBase.baseUrl();
    std::vector<SignInProvider> providers;
    try {
        auto listing = m_authRepository.signInProviders();
        providers = co_await std::move(listing);
    } catch (const std::exception &error) {
        // Google is offered regardless; the others come when the sign-in screen asks again.
        if (self)
            Log::instance().log(QStringLiteral("Could not read the server's sign-in methods: %1")
                                    .arg(QString::fromUtf8(error.what())));
        // The list read earlier, if there is one, stays as it is.
        co_return;
    }
    // Beside the state on purpose: a new list is no new sign-in (a state with a token makes the
    // friends reload).
    if (self && !isClosed() && server == m_pocketBase.baseUrl()) {
        m_providers = std::move(providers);
        Q_EMIT providersChanged();
    }
}

namespace {
// Counts the ellipsis: a name of 30 characters becomes its first 23 plus the ellipsis, 24 in all,
// and one of exactly 24 is left whole.
constexpr qsizetype kProviderNameMax = 24;
} // namespace

QVariantList AuthBloc::otherProviders() const {
    QVariantList list;
    for (const auto &provider : m_providers) {
        if (provider.name == QLatin1String("google"))
            continue;
        QString shown = provider.displayName.simplified();
        if (shown.isEmpty())
            shown = provider.name.simplified();
        // The server's words, kept to what fits on a button.
        if (shown.size() > kProviderNameMax)
            shown = shown.left(kProviderNameMax - 1) + QChar(0x2026);
        // The name goes out unshortened because it is the identifier loginWith() takes; only the
        // displayed text is trimmed.
        list.append(QVariantMap{{QStringLiteral("name"), provider.name},
                                {QStringLiteral("displayName"), shown}});
    }
    return list;
}

void AuthBloc::_onBackendChanged(AuthBlocEventBackendChanged, Emitter emit) {
    // The old server's sign-in was cleared with it; sign-ins still running for it are given up.
    ++m_loginGeneration;
    if (!m_providers.empty()) {
        m_providers.clear();
        Q_EMIT providersChanged();
    }
    // A fresh state instead of a copy, so the token, a pending account and both notices go
    // together.
    AuthBlocState next;
    emit(next);
}

bool AuthBloc::backendConfigured() const {
    return m_pocketBase.backendProblem().isEmpty();
}

QString AuthBloc::refusedBackendAddress() const {
    return m_pocketBase.backendRefused() ? m_pocketBase.baseUrl() : QString();
}

QCoro::Task<> AuthBloc::_onLoginByGoogle(AuthBlocEventLoginByGoogle, Emitter emit) {
    auto signingIn = _signIn(QStringLiteral("google"), emit);
    co_await std::move(signingIn);
}

QCoro::Task<> AuthBloc::_onLoginWith(AuthBlocEventLoginWith event, Emitter emit) {
    auto signingIn = _signIn(event.provider, emit);
    co_await std::move(signingIn);
}

// Runs one sign-in and reports its end as an event. The generation is noted before the wait: if it
// was 0 and cancelLogin() made it 1 meanwhile, a token that still arrives is discarded and a
// failure adds no event. The provider is taken by value so that it lives in the coroutine across
// the wait.
QCoro::Task<> AuthBloc::_signIn(QString provider, Emitter emit) {
    QPointer<AuthBloc> self(this);
    const int generation = m_loginGeneration;
    // A new attempt takes down the notice of the last failure.
    if (emit.state().loginFailed)
        emit(emit.state().copyWith(std::nullopt, std::nullopt, false));
    QString token;
    try {
        auto signingIn = provider == QLatin1String("google") ? m_authRepository.loginByGoogle()
                                                             : m_authRepository.loginWith(provider);
        token = co_await std::move(signingIn);
    } catch (...) {
        // Said at once (a dropped connection to the server cannot finish the sign-in any more),
        // then reported as every failed sign-in is.
        if (self && generation == m_loginGeneration)
            add(AuthBlocEventLoginFailed{});
        throw;
    }
    // Has to precede the generation test, which reads a member of the bloc.
    if (!self)
        co_return;
    if (generation != m_loginGeneration) {
        // The user gave this sign-in up; the browser finished it anyway. The client already
        // holds the new sign-in, so drop it rather than signing in behind the user's back.
        Log::instance().log(QStringLiteral("Sign-in finished after it was cancelled; discarded"));
        // With a token or a pending account in the state, logging out would end that sign-in too,
        // so the client is left alone.
        if (state().token.isEmpty() && !state().pending) {
            auto task = m_authRepository.logout();
            co_await std::move(task);
        }
        co_return;
    }
    add(AuthBlocEventSuccess{token});
}

// The notice is set only while no token is held, so a failed extra attempt does not disturb a
// signed-in user. The signal goes out in either case, because it ends the wait for the browser.
void AuthBloc::_onLoginFailed(AuthBlocEventLoginFailed, Emitter emit) {
    if (emit.state().token.isEmpty())
        emit(emit.state().copyWith(std::nullopt, std::nullopt, true));
    Q_EMIT loginFailed();
}

// Decides whether a token signs the app in or waits for the user. A known account gets its token
// into the state; an unknown one leaves that token empty, so signedIn() stays false, and goes into
// pending.
QCoro::Task<> AuthBloc::_onAuthSuccess(AuthBlocEventSuccess event, Emitter emit) {
    // Whom the token signs in: the record the backend sent with it.
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    if (emit.isDone())
        co_return;
    const auto &record = pb->authStore().record();
    // Gives an empty text when the record is not an object, lacks the key or holds something other
    // than a string there.
    const auto text = [&record](const char *key) {
        const auto found = record.is_object() ? record.find(key) : record.end();
        return found != record.end() && found->is_string()
                   ? QString::fromStdString(found->get<std::string>())
                   : QString();
    };
    PendingAccount account{event.token, text("id"), text("name"), text("email")};
    if (account.userId.isEmpty())
        account.userId = tokenUserId(event.token);
    const QString server = m_pocketBase.baseUrl();
    // Accounts are looked up by server and user id together, so an id confirmed on one server does
    // not count on another.
    bool known = m_knownAccounts->contains(server, account.userId);
    if (!known && event.restored && !m_knownAccounts->inUse()) {
        // Kept by a version that asked no one: that sign-in stays as it was.
        m_knownAccounts->remember(server, account.userId);
        known = true;
    }
    AuthBlocState next = emit.state().copyWith(known ? event.token : QString(), false, false);
    next.pending.reset();
    // Without this mark, a token restored at a later start could pass the test above and be
    // accepted although nobody had confirmed the account.
    if (!known) {
        // From now on a kept sign-in must have been confirmed too.
        m_knownAccounts->markInUse();
        Log::instance().log(QStringLiteral("Signed in to an account not used here before; "
                                           "waiting for the user to confirm it"));
        next.pending = account;
    }
    emit(next);
}

void AuthBloc::_onConfirmAccount(AuthBlocEventConfirmAccount, Emitter emit) {
    const auto &pending = emit.state().pending;
    // A repeated answer, or one that comes after the state was reset, finds nothing pending and
    // does nothing.
    if (!pending)
        return;
    m_knownAccounts->remember(m_pocketBase.baseUrl(), pending->userId);
    AuthBlocState next = emit.state().copyWith(pending->token, false, false);
    next.pending.reset();
    emit(next);
}

// The account is not remembered, so signing in to it again asks again.
QCoro::Task<> AuthBloc::_onRejectAccount(AuthBlocEventRejectAccount, Emitter emit) {
    if (!emit.state().pending)
        co_return;
    Log::instance().log(QStringLiteral("The user did not recognise the account; signed out"));
    // The client's sign-in and its kept copy go: the token is forgotten.
    auto loggingOut = m_authRepository.logout();
    co_await std::move(loggingOut);
    if (emit.isDone())
        co_return;
    // Copied from the state as it is after the wait, so changes made during the logout are kept.
    AuthBlocState next = emit.state().copyWith(QString(), false);
    next.pending.reset();
    emit(next);
}

// The token stays in the state until the repository has finished; if the logout throws, no new
// state is emitted.
QCoro::Task<> AuthBloc::_onLogout(AuthBlocEventLogout, Emitter emit) {
    auto loggingOut = m_authRepository.logout();
    co_await std::move(loggingOut);
    // The container may be gone by now: then there is nothing left to change.
    if (emit.isDone())
        co_return;
    AuthBlocState next = emit.state().copyWith(QString(), false);
    next.pending.reset();
    emit(next);
}

// Calls no logout, since the client itself reported the end. The expired flag makes notice()
// explain a sign-out the user did not ask for.
void AuthBloc::_onSessionEnded(AuthBlocEventSessionEnded, Emitter emit) {
    AuthBlocState next = emit.state().copyWith(QString(), true);
    next.pending.reset();
    emit(next);
}

// Passes on the name and email alone; the user id and the token stay out of the map.
QVariantMap AuthBloc::pendingAccount() const {
    const auto &pending = state().pending;
    if (!pending)
        return {};
    return {{QStringLiteral("name"), pending->name}, {QStringLiteral("email"), pending->email}};
}

} // namespace hourlune
