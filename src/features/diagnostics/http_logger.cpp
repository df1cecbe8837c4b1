/*
 * Logs HTTP traffic as entries of the Http kind. Requests and responses are written at Debug level
 * and failed replies at Error level. Each handler builds one text from the masked URL plus status,
 * body or headers as available, then passes it to addEntry. URLs go through maskedUrl, and bodies,
 * error messages and header values through redact, so text added here needs the same treatment.
 */
#include "features/diagnostics/http_interceptor.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/redact.h"
#include "shared/data/json.h"

#include <nlohmann/json.hpp>

namespace hourlune {

namespace {
// The body as JSON indented by two spaces; text that is not JSON is shown as it came.
QString bodyText(const QByteArray &body) {
    // Empty is returned before parsing, and both callers then leave out the Body line.
    if (body.isEmpty())
        return {};
    const auto json = parseJsonOrDiscarded(body.toStdString());
    if (json.is_discarded())
        return redact(QString::fromUtf8(body));
    // redact sees the indented text here, not the bytes as received.
    return redact(QString::fromStdString(
        json.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)));
}

QString requestLine(const QByteArray &method, const QUrl &url) {
    return QString::fromLatin1(method) + QLatin1Char(' ') + maskedUrl(url);
}

void addEntry(LogLevel level, QString message) {
    LogEntry entry;
    entry.kind = LogEntry::Kind::Http;
    entry.level = level;
    entry.message = std::move(message);
    Log::instance().add(std::move(entry));
}

// Request: method and URL. Response: method, URL, status and body. Error: the same plus the
// error message and the response headers. Never a request header: they may carry credentials.
class HttpLogger final : public HttpInterceptor {
public:
    void onRequest(const QByteArray &method, const QNetworkRequest &request) override {
        addEntry(LogLevel::Debug, QStringLiteral("Request: ") + requestLine(method, request.url()));
    }

    void onResponse(const QByteArray &method, QNetworkReply *reply,
                    const QByteArray &body) override {
        // After a redirect reply->url() can differ from the URL logged by onRequest.
        QString text = QStringLiteral("Response: ") + requestLine(method, reply->url());
        text += QStringLiteral("\nStatus: ") +
                reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toString();
        const QString json = bodyText(body);
        if (!json.isEmpty())
            text += QStringLiteral("\nBody: ") + json;
        addEntry(LogLevel::Debug, text);
    }

    void onError(const QByteArray &method, QNetworkReply *reply, const QByteArray &body) override {
        QString text = QStringLiteral("Error: ") + requestLine(method, reply->url());
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // An HTTP error such as 404 also arrives here and has a status; a refused connection has
        // none, and the line is left out.
        if (status.isValid())
            text += QStringLiteral("\nStatus: ") + status.toString();
        // Qt's message repeats the URL, key and all.
        text += QStringLiteral("\nMessage: ") + redact(reply->errorString());
        const QString json = bodyText(body);
        if (!json.isEmpty())
            text += QStringLiteral("\nBody: ") + json;
        const auto headers = reply->rawHeaderPairs();
        if (!headers.isEmpty()) {
            text += QStringLiteral("\nHeaders:");
            for (const auto &[name, value] : headers) {
                const QByteArray lower = name.toLower();
                // Header names are case-insensitive, so the lower-cased name is compared and
                // `Set-Cookie` matches too. These two values are masked whole, while the others
                // only pass through redact.
                const bool secret = lower == "set-cookie" || lower == "authorization";
                text += QStringLiteral("\n  %1: %2")
                            .arg(QString::fromLatin1(name),
                                 secret ? QString::fromLatin1(kSecretMask)
                                        : redact(QString::fromLatin1(value)));
            }
        }
        addEntry(LogLevel::Error, text);
    }
};
} // namespace

HttpInterceptor &httpLogger() {
    // Lives until the program exits, as managers keep only a raw pointer to it.
    static HttpLogger logger;
    return logger;
}

} // namespace hourlune
