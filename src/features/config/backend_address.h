#pragma once

#include <QString>
#include <QUrl>

namespace hourlune {

// The PocketBase server the friends features talk to. The environment file's
// HOURLUNE_BACKEND_BASE_URL wins over the build setting, so a group can point an installed
// Hourlune at its own server without rebuilding it.
struct BackendAddress {
    enum class Source { None, Build, EnvFile };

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

// From the loaded environment file and the build setting.
BackendAddress backendAddress();

// The environment file the user edits to set the server: the one loaded, else where it would
// be looked for first.
QString settingsFilePath();

} // namespace hourlune
