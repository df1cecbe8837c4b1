#include "features/diagnostics/redact.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>
#include <algorithm>

namespace hourlune {

namespace {
// The registered secrets in every form they are shown in.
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
    // Secrets first: a key holding a space or "%" is shown decoded or encoded in URL texts, and
    // the key parameter's pattern would stop at the space and leave the tail.
    QStringList shown(secrets().begin(), secrets().end());
    std::sort(shown.begin(), shown.end(),
              [](const QString &a, const QString &b) { return a.size() > b.size(); });
    for (const QString &form : std::as_const(shown))
        result.replace(form, QString::fromLatin1(kSecretMask));
    result.replace(keyParameter, QStringLiteral("\\1") + QString::fromLatin1(kSecretMask));
    return result;
}

// Every form a secret takes in logged text: as is, and as a URL value fully encoded, as Qt
// shows it (spaces decoded, "%" encoded) and form-encoded ("+" for spaces).
static QStringList shownForms(const QString &value) {
    QStringList forms{value};
    QUrl url(QStringLiteral("http://h/"));
    url.setQuery(QStringLiteral("k=") + QString::fromLatin1(QUrl::toPercentEncoding(value)),
                 QUrl::StrictMode);
    for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded})
        forms.append(url.query(format).mid(2));
    forms.append(QString::fromLatin1(QUrl::toPercentEncoding(value, ",")));
    forms.append(QString::fromLatin1(QUrl::toPercentEncoding(value, " "))
                     .replace(QLatin1Char(' '), QLatin1Char('+')));
    forms.removeDuplicates();
    return forms;
}

void registerSecret(const QString &value) {
    if (value.size() < 4)
        return;
    for (const QString &form : shownForms(value))
        secrets().insert(form);
}

void forgetSecret(const QString &value) {
    for (const QString &form : shownForms(value))
        secrets().remove(form);
}

} // namespace hourlune
