#pragma once

#include "features/user/domain/repositories/auth_repository.h"

#include <QUrl>
#include <functional>

namespace hourlune {

class PocketBaseRepository;

// Opens an address for the user; the system browser by default (tests capture the address).
using UrlOpener = std::function<void(const QUrl &)>;
UrlOpener systemUrlOpener();

// Google sign-in through the backend's OAuth2 provider "google".
class PocketBaseAuthRepository final : public AuthRepository {
public:
    explicit PocketBaseAuthRepository(PocketBaseRepository &pocketBase,
                                      UrlOpener openUrl = systemUrlOpener());

    QCoro::Task<QString> loginByGoogle() override;
    QCoro::Task<> logout() override;

private:
    PocketBaseRepository &m_pocketBase;
    UrlOpener m_openUrl;
};

} // namespace hourlune
