/*
 * Signs users in through OAuth2, lists the sign-in providers and signs out, each call first
 * awaiting the shared client from PocketBaseRepository. A sign-in hands the client the stored
 * UrlOpener, which shows the page; the default one sends the system browser to a one-time local
 * address. No session state is kept here: it lives in the client's auth store, so logging out
 * means clearing that store.
 */
#include "features/user/data/repositories/pocketbase_auth_repository.h"

#include "features/user/data/client/browser_handoff.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/repositories/pocketbase_repository.h"
#include "shared/errors/failure.h"

#include <QCoreApplication>
#include <QDesktopServices>

namespace hourlune {

// The handoff has to outlive this call, because the browser asks for the page after `launch` has
// returned. It is therefore parented to the application and deletes itself on closed(). With no
// address nothing was opened, so it is deleted at once.
UrlOpener handingOff(UrlOpener launch) {
    return [launch = std::move(launch)](const QUrl &url) {
        auto *handoff =
            new BrowserHandoff(url, BrowserHandoff::kLifetime, QCoreApplication::instance());
        QObject::connect(handoff, &BrowserHandoff::closed, handoff, &QObject::deleteLater);
        const QUrl address = handoff->address();
        if (address.isEmpty()) {
            delete handoff;
            // Never the address itself: it would show on the browser's command line.
            throw Failure(QStringLiteral("Could not prepare the sign-in page for the browser"));
        }
        launch(address);
    };
}

UrlOpener systemUrlOpener() {
    // The platform has no in-app web view here: the default browser stands in for it.
    return handingOff([](const QUrl &url) {
        // openUrl() reports failure only through its return value; the throw keeps the caller from
        // going on as if a page were showing.
        if (!QDesktopServices::openUrl(url))
            throw Failure(QStringLiteral("Could not open the sign-in page in the browser"));
    });
}

PocketBaseAuthRepository::PocketBaseAuthRepository(PocketBaseRepository &pocketBase,
                                                   UrlOpener openUrl)
    : m_pocketBase(pocketBase)
    , m_openUrl(std::move(openUrl)) {}

QCoro::Task<QString> PocketBaseAuthRepository::loginByGoogle() {
    auto task = loginWith(QStringLiteral("google"));
    co_return co_await std::move(task);
}

QCoro::Task<QString> PocketBaseAuthRepository::loginWith(QString provider) {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    auto task = pb->authWithOAuth2(QStringLiteral("users"), provider, m_openUrl);
    const auto result = co_await std::move(task);
    co_return result.token;
}

QCoro::Task<std::vector<SignInProvider>> PocketBaseAuthRepository::signInProviders() {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    auto listing = pb->listAuthProviders(QStringLiteral("users"));
    const auto providers = co_await std::move(listing);
    std::vector<SignInProvider> out;
    // A provider without a name is left out, since the name is what loginWith() needs to choose
    // it.
    for (const auto &provider : providers)
        if (!provider.name.isEmpty())
            out.push_back({provider.name, provider.displayName});
    co_return out;
}

QCoro::Task<> PocketBaseAuthRepository::logout() {
    auto pbTask = m_pocketBase.pb();
    auto *pb = co_await std::move(pbTask);
    pb->authStore().clear();
}

} // namespace hourlune
