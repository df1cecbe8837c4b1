/*
 * Builds the failure of a backend call from an HTTP status and whatever body came with it; a body
 * that is not a JSON object still gives a usable error with an empty object as its response.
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
    // A missing, non-text or empty "message" keeps the general sentence. Status 404 with
    // {"message":"Gone"} reads "ClientResponseError 404: Gone".
    if (auto it = response.find("message");
        it != response.end() && it->is_string() && !it->get<std::string>().empty())
        message = QString::fromStdString(it->get<std::string>());
    return PocketBaseError(status, std::move(response), message);
}

} // namespace hourlune
