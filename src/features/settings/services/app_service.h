#pragma once

#include <QObject>
#include <QString>
#include <qcoro/qcorotask.h>

namespace hourlune {

// What the application is: its name, version and build number.
struct PackageInfo {
    QString appName;
    QString version;
    QString buildNumber;
};

// The application's information and its launch-at-login registration.
class AppService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString buildNumber READ buildNumber CONSTANT)

public:
    explicit AppService(QObject *parent = nullptr);

    static PackageInfo packageInfo();
    // Once at start-up, not awaited: gives the facility the name and the running executable.
    static QCoro::Task<> setupLaunchAtStart();

    QString appName() const { return packageInfo().appName; }
    QString version() const { return packageInfo().version; }
    QString buildNumber() const { return packageInfo().buildNumber; }

    // Completes when the host has answered; throws when it could not.
    QCoro::Task<> toggleLaunchAtStartup(bool enabled) const;
    QCoro::Task<bool> isLaunchAtStartupEnabled() const;
};

} // namespace hourlune
