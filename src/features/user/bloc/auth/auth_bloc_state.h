#pragma once

#include <QString>
#include <optional>

namespace hourlune {

// Signed in exactly when `token` is not "". The texts name only the token's length.
struct AuthBlocState {
    QString token;
    // Signed out because the backend no longer accepted the sign-in (not by the user).
    bool sessionExpired = false;

    AuthBlocState copyWith(std::optional<QString> token = std::nullopt,
                           std::optional<bool> sessionExpired = std::nullopt) const;
    QString toString() const;
};

struct AuthBlocEventLoginByGoogle {
    QString toString() const { return QStringLiteral("AuthBlocEventLoginByGoogle"); }
};

struct AuthBlocEventSuccess {
    QString token;
    QString toString() const;
};

struct AuthBlocEventLogout {
    QString toString() const { return QStringLiteral("AuthBlocEventLogout"); }
};

// The backend rejected the token and the refresh too; the sign-in was cleared.
struct AuthBlocEventSessionEnded {
    QString toString() const { return QStringLiteral("AuthBlocEventSessionEnded"); }
};

} // namespace hourlune
