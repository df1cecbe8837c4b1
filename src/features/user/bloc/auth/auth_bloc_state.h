#pragma once

#include <QString>
#include <optional>

namespace hourlune {

// Signed in exactly when `token` is not "". The texts name only the token's length.
struct AuthBlocState {
    QString token;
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

struct AuthBlocEventSuccess {
    QString token;
    QString toString() const;
};

// Internal: a sign-in ended without a token.
struct AuthBlocEventLoginFailed {
    QString toString() const { return QStringLiteral("AuthBlocEventLoginFailed"); }
};

struct AuthBlocEventLogout {
    QString toString() const { return QStringLiteral("AuthBlocEventLogout"); }
};

// The backend rejected the token and the refresh too; the sign-in was cleared.
struct AuthBlocEventSessionEnded {
    QString toString() const { return QStringLiteral("AuthBlocEventSessionEnded"); }
};

} // namespace hourlune
