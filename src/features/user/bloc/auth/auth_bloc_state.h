#pragma once

#include <QString>
#include <optional>

namespace hourlune {

// Signed in exactly when `token` is not "". The texts name only the token's length.
struct AuthBlocState {
    QString token;

    AuthBlocState copyWith(std::optional<QString> token = std::nullopt) const;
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

} // namespace hourlune
