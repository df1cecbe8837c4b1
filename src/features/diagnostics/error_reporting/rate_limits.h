#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

namespace hourlune {

// The service's rate limits: categories ("error", "default") blocked until a time.
class RateLimits {
public:
    // Applies the limits of one answer (its status, X-Sentry-Rate-Limits and Retry-After).
    void update(int status, const QByteArray &rateLimitsHeader, const QByteArray &retryAfter,
                const QDateTime &now);
    bool isBlocked(const QString &category, const QDateTime &now) const;

private:
    void block(const QString &category, const QDateTime &until);

    QHash<QString, QDateTime> m_until; // "" stands for all categories
};

} // namespace hourlune
