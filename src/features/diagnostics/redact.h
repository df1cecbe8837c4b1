#pragma once

#include <QString>
#include <QUrl>

namespace hourlune {

// What stands in the log and in error reports for a secret.
inline constexpr const char *kSecretMask = "*****";

// The URL as text with the value of every `key` query parameter replaced by the mask.
QString maskedUrl(const QUrl &url);
// Text with `key=` query values and every registered secret replaced by the mask.
QString redact(const QString &text);

// Values that must never leave the process in clear (the API key, the sign-in token). Values
// shorter than four characters are ignored: masking them would garble ordinary text.
void registerSecret(const QString &value);
void forgetSecret(const QString &value);

} // namespace hourlune
