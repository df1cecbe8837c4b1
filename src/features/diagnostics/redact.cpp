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

// Every form a secret takes in logged text: as is, form-encoded ("+" for spaces), and as a URL
// value however the request encoded it (all of it, or all but ",") in each way Qt writes a URL
// out: encoded (the request line), and readable as in QNetworkReply's own error text (spaces
// decoded, "," as the request had it, "/" and "%" encoded).
static QStringList shownForms(const QString &value) {
    QStringList forms{value};
    forms.append(QString::fromLatin1(QUrl::toPercentEncoding(value, " "))
                     .replace(QLatin1Char(' '), QLatin1Char('+')));
    for (const QByteArray &kept : {QByteArray(), QByteArray(",")}) {
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(value, kept));
        forms.append(encoded);
        QUrl url(QStringLiteral("http://h/"));
        url.setQuery(QStringLiteral("k=") + encoded, QUrl::StrictMode);
        for (const auto format : {QUrl::FullyEncoded, QUrl::PrettyDecoded}) {
            forms.append(url.query(format).mid(2));
            const QString whole = url.toString(format);
            forms.append(whole.mid(whole.indexOf(QLatin1String("?k=")) + 3));
        }
        forms.append(QUrl::fromPercentEncoding(encoded.toLatin1()));
    }
    forms.removeAll(QString());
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
