#include "features/diagnostics/error_reporting/rate_limits.h"

#include <QList>

namespace hourlune {

namespace {
// The categories this client sends; limits on anything else do not concern it.
bool isKnownCategory(const QString &category) {
    return category == QLatin1String("error") || category == QLatin1String("default");
}

QDateTime after(const QDateTime &now, double seconds) {
    return now.addMSecs(static_cast<qint64>(seconds * 1000.0));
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
            bool ok = false;
            const double seconds = fields.value(0).toDouble(&ok);
            if (!ok || seconds < 0)
                continue;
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
    bool ok = false;
    const double seconds = retryAfter.trimmed().toDouble(&ok);
    block(QString(), after(now, ok && seconds >= 0 ? seconds : 60.0));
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
