#pragma once

#include "host/launch_at_startup/login_item.h"

namespace hourlune {

// The XDG autostart entry: $XDG_CONFIG_HOME/autostart/<id>.desktop (~/.config when unset).
class XdgAutostartLoginItem : public LoginItem {
public:
    // The application's icon as the package installs it (share/icons/hicolor).
    static constexpr const char *kIconName = "org.hourlune.Hourlune";

    // An empty configHome reads XDG_CONFIG_HOME at every call.
    XdgAutostartLoginItem(QString appName, QString executable, QString configHome = {});

    bool isEnabled() const override;
    void setEnabled(bool enabled) override;

    QString entryPath() const;
    // The .desktop text written for this application.
    QString entryText() const;

    // `executable` as an Exec key value: quoted as the Desktop Entry spec requires.
    static QString execValue(const QString &executable);

private:
    QString m_appName;
    QString m_executable;
    QString m_configHome;
};

} // namespace hourlune
