#pragma once

#include "shared/errors/failure.h"

#include <nlohmann/json.hpp>

namespace hourlune {

// A failed backend call: the HTTP status (0 when the server could not be reached or the client
// refused to send) and the reply's JSON object ({} when the reply was not one).
class PocketBaseError : public Failure {
public:
    PocketBaseError(int status, nlohmann::ordered_json response, const QString &message);

    int status() const { return m_status; }
    const nlohmann::ordered_json &response() const { return m_response; }

    // From a finished HTTP exchange with status >= 400.
    static PocketBaseError fromReply(int status, const QByteArray &body);

private:
    int m_status = 0;
    nlohmann::ordered_json m_response;
};

} // namespace hourlune
