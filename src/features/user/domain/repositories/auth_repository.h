#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace hourlune {

// Starts and ends the sign-in.
class AuthRepository {
public:
    virtual ~AuthRepository() = default;

    // Google sign-in through the backend; the new token.
    virtual QCoro::Task<QString> loginByGoogle() = 0;
    virtual QCoro::Task<> logout() = 0;
};

} // namespace hourlune
