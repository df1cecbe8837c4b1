#pragma once

#include <QString>
#include <optional>

namespace hourlune {

// A sign-in to an account this device has not used before, held back until the person says it
// is theirs: nothing is loaded or published for it meanwhile.
struct PendingAccount {
    QString token;
    QString userId;
    QString name;
    QString email;
};

// Signed in exactly when `token` is not "". The texts name only the token's length.
struct AuthBlocState {
    QString token;
    // Signed in to an account not confirmed yet (`token` is "" meanwhile).
    std::optional<PendingAccount> pending;
    // Signed out because the backend no longer accepted the sign-in (not by the user).
    bool sessionExpired = false;
    // The last sign-in ended without a token (refused, or its connection to the server broke).
    bool loginFailed = false;

    AuthBlocState copyWith(std::optional<QString> token = std::nullopt,
                           std::optional<bool> sessionExpired = std::nullopt,
                           std::optional<bool> loginFailed = std::nullopt) const;
    QString toString() const;
};

struct AuthBlocEventLoginByGoogle {
    QString toString() const { return QStringLiteral("AuthBlocEventLoginByGoogle"); }
};

// Sign-in through another provider the backend offers.
struct AuthBlocEventLoginWith {
    QString provider;
    QString toString() const { return QStringLiteral("AuthBlocEventLoginWith(%1)").arg(provider); }
};

// Internal: the backend's address changed; the old server's sign-in is gone.
struct AuthBlocEventBackendChanged {
    QString toString() const { return QStringLiteral("AuthBlocEventBackendChanged"); }
};

struct AuthBlocEventSuccess {
    QString token;
    // Kept from an earlier run (not a sign-in just made).
    bool restored = false;
    QString toString() const;
};

// Internal: a sign-in ended without a token.
struct AuthBlocEventLoginFailed {
    QString toString() const { return QStringLiteral("AuthBlocEventLoginFailed"); }
};

struct AuthBlocEventLogout {
    QString toString() const { return QStringLiteral("AuthBlocEventLogout"); }
};

// "Continue": the pending account is mine.
struct AuthBlocEventConfirmAccount {
    QString toString() const { return QStringLiteral("AuthBlocEventConfirmAccount"); }
};

// "Not me": the pending account is signed out and its token forgotten.
struct AuthBlocEventRejectAccount {
    QString toString() const { return QStringLiteral("AuthBlocEventRejectAccount"); }
};

// The backend rejected the token and the refresh too; the sign-in was cleared.
struct AuthBlocEventSessionEnded {
    QString toString() const { return QStringLiteral("AuthBlocEventSessionEnded"); }
};

} // namespace hourlune
