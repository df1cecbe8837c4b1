// The mask of the API key in logged URLs, and of registered secrets in logged text.
// Properties: the masked URL does not depend on the key's value at all (no piece of the key,
// not even a tail after a space or '%', reaches the log); Qt's own error text for a request
// carrying the registered key, worded and written out as QNetworkReply does (the URL in its
// readable form: spaces decoded, "," kept, "/" encoded), comes out with the whole key value
// masked; text holding a registered secret comes out without it.
#include "features/diagnostics/redact.h"
#include "support/fuzz_support.h"

#include <QStringList>
#include <QUrl>

using namespace hourlune;

namespace {
// The request address the way the Google client builds it: every value fully encoded.
QUrl requestUrl(const QString &path, const QList<QPair<QString, QString>> &query) {
    QStringList parts;
    for (const auto &[name, value] : query)
        parts.append(name + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value, ",")));
    QUrl url(QStringLiteral("https://maps.googleapis.com"));
    url.setPath(path);
    url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);
    return url;
}

// QNetworkReply's text for an HTTP error status: the request's URL as QUrl::toString() gives it.
QString qtErrorText(const QUrl &url, const QString &reason) {
    return QStringLiteral("Error transferring %1 - server replied: %2").arg(url.toString(), reason);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    QList<QByteArray> parts = fuzz::pieces(data, size);
    while (parts.size() < 3)
        parts.append(QByteArray());
    const QString key = QString::fromUtf8(parts[0]);
    const QString other = QString::fromUtf8(parts[1]);
    const QString text = QString::fromUtf8(parts[2]);

    const auto url = [&](const QString &keyValue) {
        return requestUrl(QStringLiteral("/maps/api/geocode/json"),
                          {{QStringLiteral("address"), other},
                           {QStringLiteral("key"), keyValue},
                           {QStringLiteral("language"), QStringLiteral("en")}});
    };
    const QString masked = maskedUrl(url(key));
    const QString reference = maskedUrl(url(QStringLiteral("KEY")));
    fuzz::check(masked == reference, "the masked URL does not depend on the key",
                masked + QStringLiteral("\n") + reference);

    // Qt's error text: between "&key=" and "&language=" only the mask is left. Keys that are
    // part of the text around them would mask that too and move the markers: left out.
    const auto errorText = [](const QString &keyValue) {
        return qtErrorText(requestUrl(QStringLiteral("/maps/api/geocode/json"),
                                      {{QStringLiteral("address"), QStringLiteral("x")},
                                       {QStringLiteral("key"), keyValue},
                                       {QStringLiteral("language"), QStringLiteral("en")}}),
                           QStringLiteral("Forbidden"));
    };
    if (key.size() >= 4 && !key.contains(QLatin1Char('*')) &&
        !errorText(QStringLiteral("KEY")).contains(key)) {
        registerSecret(key);
        const QString logged = redact(errorText(key));
        forgetSecret(key);
        const qsizetype start = logged.indexOf(QLatin1String("&key="));
        const qsizetype end = logged.indexOf(QLatin1String("&language=en"), start);
        fuzz::check(start >= 0 && end > start &&
                        logged.mid(start + 5, end - start - 5) == QLatin1String(kSecretMask),
                    "Qt's error text keeps nothing of the key", logged);
    }

    // Free text: a secret is masked wherever it stands. Secrets with the mask's own character
    // could be re-formed by the masks around them.
    if (key.size() >= 4 && !key.contains(QLatin1Char('*'))) {
        registerSecret(key);
        const QString logged = redact(text + key + text);
        forgetSecret(key);
        fuzz::check(!logged.contains(key), "a registered secret never reaches the log", logged);
    }
    return 0;
}
