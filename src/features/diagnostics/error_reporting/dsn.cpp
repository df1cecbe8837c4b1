/*
 * Checks a DSN string and derives from it the URL that reports are posted to, along with the keys
 * and project id.
 */
#include "features/diagnostics/error_reporting/dsn.h"

#include <QRegularExpression>

namespace hourlune {

std::optional<Dsn> Dsn::parse(const QString &text) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.userName().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return std::nullopt;

    QString path = url.path();
    // Trailing slashes go first, otherwise the last segment would be empty and the project id not
    // found.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString projectId = path.mid(slash + 1);
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (slash < 0 || !digits.match(projectId).hasMatch())
        return std::nullopt;

    Dsn dsn;
    dsn.publicKey = url.userName();
    dsn.secretKey = url.password();
    dsn.projectId = projectId;
    QUrl endpoint;
    endpoint.setScheme(scheme);
    endpoint.setHost(url.host());
    // port() is -1 when the DSN names none, and setPort(-1) leaves the port unset.
    endpoint.setPort(url.port());
    // For the path `/sub/42` the slash is at 4, giving `/sub/api/42/envelope/`.
    endpoint.setPath(path.left(slash) + QStringLiteral("/api/") + projectId +
                     QStringLiteral("/envelope/"));
    dsn.endpoint = endpoint;
    return dsn;
}

} // namespace hourlune
