/*
 * Tests a typed address in stages, and the first failure decides the message. The shape of the
 * address is judged without any network traffic, then one client asks for the health endpoint and,
 * if that passes, for the sign-in methods. Exceptions from either request are caught and logged
 * here, so they come back as a message too. The messages are returned untranslated.
 */
#include "features/user/data/repositories/server_check.h"

#include "features/config/backend_address.h"
#include "features/diagnostics/log.h"
#include "features/user/data/client/auth_store.h"
#include "features/user/data/client/pocketbase_client.h"
#include "features/user/data/client/pocketbase_error.h"

#include <QNetworkAccessManager>
#include <QPointer>
#include <memory>

namespace hourlune {

namespace {
constexpr int kCheckTimeoutMs = 10000;
} // namespace

QString normalizedServerAddress(const QString &address) {
    QString text = address.trimmed();
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

QCoro::Task<QString> serverAddressProblem(QString address, QNetworkAccessManager *nam) {
    using namespace server_check;
    const QString text = normalizedServerAddress(address);
    const QUrl url(text, QUrl::StrictMode);
    if (!isAllowedBackendAddress(url) || url.hasQuery() || url.hasFragment() ||
        !url.userInfo().isEmpty())
        co_return QString::fromLatin1(kRefused);

    // Declared before the client that uses it, so it is destroyed after that client.
    std::unique_ptr<QNetworkAccessManager> own;
    if (!nam) {
        own = std::make_unique<QNetworkAccessManager>();
        nam = own.get();
    }
    // A server that never answers must not keep the check going for ever.
    const int timeoutBefore = nam->transferTimeout();
    nam->setTransferTimeout(kCheckTimeoutMs);
    // The caller's manager may be deleted while this coroutine is suspended; the pointer then
    // turns null and the restore below is skipped.
    QPointer<QNetworkAccessManager> guard(nam);
    AuthStore store; // signed out: the check sends no token anywhere
    PocketBaseClient probe(text, &store, nam);
    QString problem;
    try {
        auto health = probe.send("GET", QStringLiteral("/api/health"));
        const auto answer = co_await std::move(health);
        const auto code = answer.find("code");
        // {"code": 200} passes; a missing code, the string "200" or 200.0 does not.
        if (!answer.is_object() || code == answer.end() || !code->is_number_integer() ||
            code->get<int>() != 200)
            problem = QString::fromLatin1(kNotHourlune);
        if (problem.isEmpty()) {
            auto methods = probe.listAuthProviders(QStringLiteral("users"));
            const auto providers = co_await std::move(methods);
            // A provider with an empty name does not count as a way to sign in.
            const bool any = std::any_of(providers.begin(), providers.end(),
                                         [](const AuthProvider &p) { return !p.name.isEmpty(); });
            if (!any)
                problem = QString::fromLatin1(kNoSignIn);
        }
    } catch (const PocketBaseError &error) {
        problem = QString::fromLatin1(error.isUnreachable() ? kUnreachable : kNotHourlune);
        Log::instance().log(
            QStringLiteral("Server check of %1: %2").arg(text, QString::fromUtf8(error.what())));
    } catch (const std::exception &error) {
        problem = QString::fromLatin1(kNotHourlune);
        Log::instance().log(
            QStringLiteral("Server check of %1: %2").arg(text, QString::fromUtf8(error.what())));
    }
    // Both catch blocks fall through to here, so a failed check also gives the manager its earlier
    // timeout back.
    if (guard)
        guard->setTransferTimeout(timeoutBefore);
    co_return problem;
}

} // namespace hourlune
