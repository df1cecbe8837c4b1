#pragma once

#include "shared/errors/failure.h"

#include <QDateTime>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>

namespace hourlune {

// A failed backend call: the HTTP status of the answer, kUnreachable (0) when no answer came, or
// kNotSent when the client refused to send; and the reply's JSON object ({} when it was not one).
class PocketBaseError : public Failure {
public:
    static constexpr int kUnreachable = 0;
    static constexpr int kNotSent = -1;

    PocketBaseError(int status, nlohmann::ordered_json response, const QString &message);

    int status() const { return m_status; }
    bool isUnreachable() const { return m_status == kUnreachable; }
    const nlohmann::ordered_json &response() const { return m_response; }

    // From a finished HTTP exchange whose status is not a success.
    static PocketBaseError fromReply(int status, const QByteArray &body);

    // How long the server asked us to wait before asking again (its Retry-After), if it did.
    std::optional<std::chrono::seconds> retryAfter() const { return m_retryAfter; }
    void setRetryAfter(std::optional<std::chrono::seconds> wait) { m_retryAfter = wait; }
    // A Retry-After value: seconds, or an HTTP date (against `now`); none when unreadable.
    static std::optional<std::chrono::seconds>
    parseRetryAfter(const QByteArray &value,
                    const QDateTime &now = QDateTime::currentDateTimeUtc());

private:
    std::optional<std::chrono::seconds> m_retryAfter;
    int m_status = 0;
    nlohmann::ordered_json m_response;
};

} // namespace hourlune
