#pragma once

#include <QString>
#include <QUrl>

namespace hourlune {

// The PocketBase server the friends features talk to. The address the user set in the app (kept
// in their preferences) wins; without one the environment file's HOURLUNE_BACKEND_BASE_URL, then
// the build setting, are the defaults.
struct BackendAddress {
    enum class Source { None, Build, EnvFile, User };

    QString url; // as written; kept even when refused, so messages can name it
    Source source = Source::None;
    QString problem; // why there is no usable server ("" when `url` may be used)

    bool usable() const { return problem.isEmpty(); }
    bool refused() const { return !url.isEmpty() && !problem.isEmpty(); }
};

inline constexpr const char *kBackendBaseUrlKey = "HOURLUNE_BACKEND_BASE_URL";

// https anywhere, plain http only to this computer (a server run for development or a tunnel).
bool isAllowedBackendAddress(const QUrl &url);

// `fromEnvFile` is the file's value (an empty one counts as unset), `envFilePath` names the
// file in the refusal message.
BackendAddress resolveBackendAddress(const QString &fromEnvFile, const QString &envFilePath,
                                     const QString &fromBuild);

// From the user's preferences, else the loaded environment file and the build setting.
BackendAddress backendAddress();
// The defaults only (what applies when the user has set no address).
BackendAddress defaultBackendAddress();

// The address the user set in the app ("" when none), under "friends/serverAddress".
inline constexpr const char *kUserBackendAddressKey = "friends/serverAddress";
QString userBackendAddress();
// "" removes it (the defaults apply again).
void setUserBackendAddress(const QString &address);

// The environment file that sets the default server: the one loaded, else where it would
// be looked for first.
QString settingsFilePath();

} // namespace hourlune
