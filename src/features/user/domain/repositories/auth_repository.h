#pragma once

#include "shared/errors/failure.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

namespace hourlune {

// A way to sign in that the backend offers (an OAuth2 provider).
struct SignInProvider {
    QString name;        // "google", "github", …
    QString displayName; // the server's words for it, shown as plain text
};

// Starts and ends the sign-in.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // Google sign-in through the backend; the new token.
    virtual QCoro::Task<QString> loginByGoogle() = 0;
    virtual QCoro::Task<> logout() = 0;

    // Sign-in through another provider the backend has enabled; the new token.
    virtual QCoro::Task<QString> loginWith(QString provider) {
        if (provider != QLatin1String("google"))
            throw Failure(QStringLiteral("missing provider ") + provider);
        auto task = loginByGoogle();
        co_return co_await std::move(task);
    }
    // The providers the backend has enabled, in its order.
    virtual QCoro::Task<std::vector<SignInProvider>> signInProviders() {
        co_return std::vector<SignInProvider>{};
    }
};

} // namespace hourlune
