#include "features/diagnostics/error_reporting/rate_limits.h"

#include <QList>
#include <algorithm>
#include <cmath>
#include <optional>

namespace hourlune {

namespace {
// The categories this client sends; limits on anything else do not concern it.
bool isKnownCategory(const QString &category) {
    return category == QLatin1String("error") || category == QLatin1String("default");
}

// The longest wait one answer can impose: a header saying "1e300" or "inf" means "long", not
// a number of milliseconds no integer holds.
constexpr double kLongestWaitSeconds = 24 * 3600;

// Seconds as a header gives them; none when not a number at all or negative.
std::optional<double> secondsOf(const QByteArray &text) {
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    if (!ok || std::isnan(seconds) || seconds < 0)
        return std::nullopt;
    return std::min(seconds, kLongestWaitSeconds);
}

QDateTime after(const QDateTime &now, double seconds) {
    return now.addMSecs(
        static_cast<qint64>(std::clamp(seconds, 0.0, kLongestWaitSeconds) * 1000.0));
}
} // namespace

void RateLimits::block(const QString &category, const QDateTime &until) {
    QDateTime &current = m_until[category];
    if (!current.isValid() || current < until)
        current = until;
}

void RateLimits::update(int status, const QByteArray &rateLimitsHeader,
                        const QByteArray &retryAfter, const QDateTime &now) {
    if (!rateLimitsHeader.trimmed().isEmpty()) {
        const QList<QByteArray> limits = rateLimitsHeader.split(',');
        for (const QByteArray &limit : limits) {
            const QList<QByteArray> fields = limit.trimmed().split(':');
            const std::optional<double> parsed = secondsOf(fields.value(0));
            if (!parsed)
                continue;
            const double seconds = *parsed;
            const QByteArray categories = fields.value(1).trimmed();
            if (categories.isEmpty()) {
                block(QString(), after(now, seconds));
                continue;
            }
            for (const QByteArray &raw : categories.split(';')) {
                const QString category = QString::fromLatin1(raw.trimmed());
                if (isKnownCategory(category))
                    block(category, after(now, seconds));
            }
        }
        return;
    }
    if (status != 429)
        return;
    block(QString(), after(now, secondsOf(retryAfter).value_or(60.0)));
}

bool RateLimits::isBlocked(const QString &category, const QDateTime &now) const {
    for (const QString &key : {QString(), category}) {
        const auto it = m_until.constFind(key);
        if (it != m_until.constEnd() && now < *it)
            return true;
    }
    return false;
}

} // namespace hourlune
