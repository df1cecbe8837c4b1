#pragma once

#include "features/user/domain/repositories/auth_repository.h"

#include <QUrl>
#include <functional>

namespace hourlune {

class PocketBaseRepository;

// Opens an address for the user; the system browser by default (tests capture the address).
using UrlOpener = std::function<void(const QUrl &)>;
// The system browser, sent to a one-time loopback address that redirects to the real one: the
// sign-in address (its state and PKCE challenge) never shows on a command line, where any local
// user could read it and finish the sign-in with their own account (see BrowserHandoff).
UrlOpener systemUrlOpener();
// `launch` gets the one-time address instead of the real one.
UrlOpener handingOff(UrlOpener launch);

// Sign-in through the backend's OAuth2 providers ("google" first of all).
class PocketBaseAuthRepository final : public AuthRepository {
public:
    explicit PocketBaseAuthRepository(PocketBaseRepository &pocketBase,
                                      UrlOpener openUrl = systemUrlOpener());

    QCoro::Task<QString> loginByGoogle() override;
    QCoro::Task<> logout() override;
    QCoro::Task<QString> loginWith(QString provider) override;
    QCoro::Task<std::vector<SignInProvider>> signInProviders() override;

private:
    PocketBaseRepository &m_pocketBase;
    UrlOpener m_openUrl;
};

} // namespace hourlune
