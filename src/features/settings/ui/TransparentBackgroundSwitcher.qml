import QtQuick
import Hourlune

// The "Transparent background" row.
SettingsItemSwitch {
    property QtObject settingsBloc: Providers.settingsBloc

    title: qsTranslate("AppLocalizations", "Transparent background")
    icon: "qrc:/Hourlune/icons/sun.svg"
    iconColor: AppTheme.background
    value: settingsBloc ? settingsBloc.transparentBackground : false
    onChanged: value => settingsBloc.change("transparent_background", value)
}
