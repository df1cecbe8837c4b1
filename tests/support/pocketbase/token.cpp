/*
 * Builds and checks HS256 tokens of three dot-separated base64url parts. Signing and checking use
 * the same HMAC helper and the same encoding constant, so what one writes the other can compare
 * byte for byte. A verified token is handed to the unsigned reader, which extracts the claims.
 */
#include "token.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace hourlune::test {

namespace {

constexpr auto kBase64Url = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray signature(const QByteArray &signingInput, const QByteArray &key) {
    return QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256)
        .toBase64(kBase64Url);
}

} // namespace

QByteArray signToken(const QJsonObject &claims, const QByteArray &key) {
    const QByteArray header = QByteArray(R"({"alg":"HS256","typ":"JWT"})").toBase64(kBase64Url);
    const QByteArray payload =
        QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kBase64Url);
    const QByteArray input = header + '.' + payload;
    return input + '.' + signature(input, key);
}

std::optional<QJsonObject> peekTokenClaims(const QByteArray &token) {
    const QList<QByteArray> parts = token.split('.');
    // split() keeps empty parts, so this asks for exactly two dots.
    if (parts.size() != 3)
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(parts[1], kBase64Url);
    if (!decoded)
        return std::nullopt;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded);
    if (!doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<QJsonObject> verifyToken(const QByteArray &token, const QByteArray &key) {
    const qsizetype lastDot = token.lastIndexOf('.');
    // For a.b.c the HMAC is computed over a.b and compared with c.
    if (lastDot < 0 || signature(token.left(lastDot), key) != token.mid(lastDot + 1))
        return std::nullopt;
    const QJsonDocument header =
        QJsonDocument::fromJson(QByteArray::fromBase64(token.left(token.indexOf('.')), kBase64Url));
    // A header that does not parse gives an empty object, so alg reads as an empty string and is
    // refused.
    if (header.object().value("alg").toString() != "HS256")
        return std::nullopt;
    return peekTokenClaims(token);
}

} // namespace hourlune::test
