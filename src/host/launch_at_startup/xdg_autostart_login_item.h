#pragma once

#include "host/launch_at_startup/login_item.h"

#include <QStringList>

namespace hourlune {

// The XDG autostart entry: $XDG_CONFIG_HOME/autostart/<id>.desktop (~/.config when unset). Its
// TryExec names the same program as Exec, so an entry whose program is gone does nothing.
class XdgAutostartLoginItem : public LoginItem {
public:
    // The application's icon as the package installs it (share/icons/hicolor).
    static constexpr const char *kIconName = "org.hourlune.Hourlune";

    // An empty configHome reads XDG_CONFIG_HOME at every call.
    XdgAutostartLoginItem(QString appName, QString executable, QString configHome = {});

    // False also when the entry's program is gone (a removed package, a deleted build): the
    // next start then writes an entry for itself.
    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    QString entryPath() const;
    // The .desktop text written for this application.
    QString entryText() const;

    // `executable` as an Exec key value: quoted as the Desktop Entry spec requires.
    static QString execValue(const QString &executable);
    // What the entry should start: the bare name when `executable` is the copy found on the
    // search path (an installed package: the entry outlives upgrades and moves), else the path.
    // Empty `searchPaths` means $PATH.
    static QString programForEntry(const QString &executable, const QStringList &searchPaths = {});

private:
    QString m_appName;
    QString m_executable;
    QString m_configHome;
};

} // namespace hourlune
