/*
 * Turns failed HTTP exchanges into PocketBaseError values and reads Retry-After values. fromReply
 * takes the status and raw body, picks a message and hands everything to the constructor, which
 * builds the Failure text and keeps the reply object. The retry wait is not part of that path: it
 * stays unset until setRetryAfter is called.
 */
#include "features/user/data/client/pocketbase_error.h"

#include "shared/data/json.h"

namespace hourlune {

namespace {
QString describe(int status, const QString &message) {
    return QStringLiteral("ClientResponseError %1: %2").arg(status).arg(message);
}
} // namespace

PocketBaseError::PocketBaseError(int status, nlohmann::ordered_json response,
                                 const QString &message)
    : Failure(describe(status, message))
    , m_status(status)
    , m_response(response.is_object() ? std::move(response) : nlohmann::ordered_json::object()) {}

PocketBaseError PocketBaseError::fromReply(int status, const QByteArray &body) {
    auto response = parseJsonOrDiscarded(body.toStdString());
    if (!response.is_object())
        response = nlohmann::ordered_json::object();
    QString message = QStringLiteral("Something went wrong while processing your request.");
    // Only non-empty text replaces the default, so {"message": ""} keeps it. The text is copied
    // out before `response` is moved below.
    if (auto it = response.find("message");
        it != response.end() && it->is_string() && !it->get<std::string>().empty())
        message = QString::fromStdString(it->get<std::string>());
    return PocketBaseError(status, std::move(response), message);
}

std::optional<std::chrono::seconds> PocketBaseError::parseRetryAfter(const QByteArray &value,
                                                                     const QDateTime &now) {
    const QByteArray text = value.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    bool isNumber = false;
    const qlonglong seconds = text.toLongLong(&isNumber);
    // "0" is a valid wait of no seconds; "-5" gives none and is not tried as a date.
    if (isNumber)
        return seconds < 0 ? std::nullopt : std::optional(std::chrono::seconds(seconds));
    // An HTTP date ends in "GMT", which Qt's RFC 2822 reading does not take.
    QString date = QString::fromLatin1(text);
    if (date.endsWith(QLatin1String(" GMT")))
        date = date.chopped(4) + QStringLiteral(" +0000");
    const QDateTime at = QDateTime::fromString(date, Qt::RFC2822Date);
    if (!at.isValid())
        return std::nullopt;
    // A date already past gives 0 instead of a negative wait; one 30 seconds after `now` gives 30.
    return std::chrono::seconds(std::max<qint64>(0, now.secsTo(at)));
}

} // namespace hourlune
