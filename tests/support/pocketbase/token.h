#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <optional>

namespace hourlune::test {

// HS256 JSON web tokens as PocketBase issues them for auth records.
QByteArray signToken(const QJsonObject &claims, const QByteArray &key);

// The claims of a token whose signature matches the key; std::nullopt for anything else.
// Expiry is the caller's business (it owns the clock).
std::optional<QJsonObject> verifyToken(const QByteArray &token, const QByteArray &key);

// The payload without checking the signature (to find out whose key to check it with).
std::optional<QJsonObject> peekTokenClaims(const QByteArray &token);

} // namespace hourlune::test
