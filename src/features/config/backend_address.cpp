/*
 * Decides which backend address the app uses and whether it may be used. An address set in the app
 * comes first, then the environment file, then the build setting. The first one present is final:
 * if it is refused, the result carries a problem text and no later source is tried. An empty
 * problem therefore means a usable address.
 */
#include "features/config/backend_address.h"

#include "build_config.h"
#include "features/config/env.h"

#include <QHostAddress>
#include <QSettings>

namespace hourlune {

namespace {

bool isLoopbackHost(const QString &host) {
    const QHostAddress address(host);
    if (!address.isNull())
        return address.isLoopback();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

// https passes with any host, plain http with a loopback host only, and every other scheme fails.
bool isAllowedBackendAddress(const QUrl &url) {
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https") ||
           (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

BackendAddress resolveBackendAddress(const QString &fromEnvFile, const QString &envFilePath,
                                     const QString &fromBuild) {
    BackendAddress address;
    // A value of blanks counts as unset: "  " in the file falls through to the build setting.
    const QString fromFile = fromEnvFile.trimmed();
    if (!fromFile.isEmpty()) {
        address.url = fromFile;
        address.source = BackendAddress::Source::EnvFile;
    } else if (!fromBuild.isEmpty()) {
        address.url = fromBuild;
        address.source = BackendAddress::Source::Build;
    }
    if (address.url.isEmpty()) {
        address.problem =
            QStringLiteral("No backend address is set (%1 in %2, or the build setting), so "
                           "friends are not available.")
                .arg(QString::fromLatin1(kBackendBaseUrlKey), envFilePath);
        return address;
    }
    // The refused address stays in url beside the problem, so a caller must look at problem before
    // using it.
    if (!isAllowedBackendAddress(QUrl(address.url, QUrl::StrictMode))) {
        const QString where = address.source == BackendAddress::Source::EnvFile
                                  ? QStringLiteral("%1 in %2")
                                        .arg(QString::fromLatin1(kBackendBaseUrlKey), envFilePath)
                                  : QStringLiteral("the build setting");
        address.problem = QStringLiteral("The backend address %1 (%2) is refused: it must start "
                                         "with https:// (plain http is allowed only on this "
                                         "computer).")
                              .arg(address.url, where);
    }
    return address;
}

BackendAddress backendAddress() {
    const QString own = userBackendAddress();
    if (own.isEmpty())
        return defaultBackendAddress();
    BackendAddress address{own, BackendAddress::Source::User, {}};
    if (!isAllowedBackendAddress(QUrl(own, QUrl::StrictMode)))
        address.problem = QStringLiteral("The backend address %1 (set in the app) is refused: it "
                                         "must start with https:// (plain http is allowed only "
                                         "on this computer).")
                              .arg(own);
    return address;
}

QString userBackendAddress() {
    return QSettings().value(QString::fromLatin1(kUserBackendAddressKey)).toString().trimmed();
}

void setUserBackendAddress(const QString &address) {
    QSettings settings;
    // Blank input removes the key, which brings the default address back.
    if (address.trimmed().isEmpty())
        settings.remove(QString::fromLatin1(kUserBackendAddressKey));
    else
        settings.setValue(QString::fromLatin1(kUserBackendAddressKey), address.trimmed());
    // Writes the change out now instead of leaving it to the event loop.
    settings.sync();
}

BackendAddress defaultBackendAddress() {
    const Env &env = Env::instance();
    const QString key = QString::fromLatin1(kBackendBaseUrlKey);
    const QString fromFile = env.contains(key) ? env.get(key) : QString();
    return resolveBackendAddress(fromFile, settingsFilePath(),
                                 QString::fromUtf8(build::kBackendBaseUrl));
}

QString settingsFilePath() {
    const QString loaded = Env::instance().path();
    // With no file loaded, this names the one findEnvFile() gives, so messages can still point to
    // a place.
    return loaded.isEmpty() ? findEnvFile() : loaded;
}

} // namespace hourlune
