// The error-reporting DSN and the service's rate-limit headers over arbitrary texts.
// Properties: a DSN that reads has a public key, a project and an http(s) envelope endpoint
// that carries neither key; a limit runs from now on, without gaps (and
// UBSan watches the conversions of the header's numbers).
#include "features/diagnostics/error_reporting/dsn.h"
#include "features/diagnostics/error_reporting/rate_limits.h"
#include "support/fuzz_support.h"

using namespace hourlune;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<QByteArray> parts = fuzz::pieces(data, size);
    while (parts.size() < 3)
        parts.append(QByteArray());

    const QString text = QString::fromUtf8(parts[0]);
    if (const std::optional<Dsn> dsn = Dsn::parse(text)) {
        fuzz::check(!dsn->publicKey.isEmpty(), "a DSN has a public key", text);
        fuzz::check(!dsn->projectId.isEmpty(), "a DSN has a project", text);
        fuzz::check(dsn->endpoint.isValid() && (dsn->endpoint.scheme() == QLatin1String("http") ||
                                                dsn->endpoint.scheme() == QLatin1String("https")),
                    "the endpoint is an http(s) address", dsn->endpoint.toString());
        const QString endpoint = dsn->endpoint.toString(QUrl::FullyEncoded);
        fuzz::check(dsn->endpoint.userInfo().isEmpty(), "the endpoint carries no key", endpoint);
    }

    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
    RateLimits limits;
    const int status = parts[2].isEmpty() ? 429 : 200 + (uchar(parts[2][0]) % 4) * 100 + 29;
    limits.update(status, parts[1], parts[2], now);
    for (const QString &category : {QString(), QStringLiteral("error"), QStringLiteral("default")})
        fuzz::check(!limits.isBlocked(category, now.addSecs(3600)) ||
                        limits.isBlocked(category, now),
                    "a limit runs from now on, without a gap", category);
    return 0;
}
