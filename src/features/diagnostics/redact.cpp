#include "features/diagnostics/redact.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

namespace hourlune {

namespace {
QSet<QString> &secrets() {
    static QSet<QString> values;
    return values;
}
} // namespace

QString maskedUrl(const QUrl &url) {
    QUrlQuery query(url);
    if (!query.hasQueryItem(QStringLiteral("key")))
        return redact(url.toString());
    const QList<QPair<QString, QString>> items = query.queryItems(QUrl::FullyEncoded);
    QUrlQuery masked;
    for (const auto &[name, value] : items) {
        masked.addQueryItem(name, name == QLatin1String("key") ? QString::fromLatin1(kSecretMask)
                                                               : value);
    }
    QUrl copy(url);
    copy.setQuery(masked);
    return redact(copy.toString());
}

QString redact(const QString &text) {
    static const QRegularExpression keyParameter(QStringLiteral(R"(([?&]key=)[^&#\s"']*)"));
    QString result = text;
    result.replace(keyParameter, QStringLiteral("\\1") + QString::fromLatin1(kSecretMask));
    for (const QString &secret : std::as_const(secrets()))
        result.replace(secret, QString::fromLatin1(kSecretMask));
    return result;
}

void registerSecret(const QString &value) {
    if (value.size() >= 4)
        secrets().insert(value);
}

void forgetSecret(const QString &value) {
    secrets().remove(value);
}

} // namespace hourlune
