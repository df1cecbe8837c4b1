#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;

namespace hourlune {

// Why `address` cannot be the app's server, in words for the person who typed it (English, marked
// for the Russian catalogue under "AppLocalizations"); "" when it can. The address must follow the
// same rule as any backend address (https, or http to this computer), answer PocketBase's health
// check and offer sign-in to its "users" (at least one OAuth2 provider). `nam` is not owned; one
// is made when none is given.
QCoro::Task<QString> serverAddressProblem(QString address, QNetworkAccessManager *nam = nullptr);

// The address as it is kept: trimmed, without a trailing "/".
QString normalizedServerAddress(const QString &address);

namespace server_check {
inline constexpr const char *kRefused = QT_TRANSLATE_NOOP(
    "AppLocalizations",
    "The address must start with https:// (plain http only for a server on this computer).");
inline constexpr const char *kUnreachable = QT_TRANSLATE_NOOP(
    "AppLocalizations", "No server answers at this address. Check it and your connection.");
inline constexpr const char *kNotHourlune =
    QT_TRANSLATE_NOOP("AppLocalizations", "This address does not lead to a Hourlune server.");
inline constexpr const char *kNoSignIn =
    QT_TRANSLATE_NOOP("AppLocalizations", "This server offers no way to sign in.");
} // namespace server_check

} // namespace hourlune
