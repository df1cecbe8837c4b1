#pragma once

#include <QString>
#include <QUrl>
#include <optional>

namespace hourlune {

// The error-reporting service's address and public key, from its DSN:
// {scheme}://{public_key}[:{secret}]@{host}[:{port}]{path}/{project_id}
struct Dsn {
    QUrl endpoint; // {scheme}://{host}[:{port}]{path}/api/{project_id}/envelope/
    QString publicKey;
    QString secretKey;
    QString projectId;

    // None when the text is empty or not a valid DSN (reporting is then off).
    static std::optional<Dsn> parse(const QString &text);
};

} // namespace hourlune
