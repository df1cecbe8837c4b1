import QtQuick
import Hourlune

// The "Theme" row: the built-in themes by name; choosing one that is not active changes it and
// stores its id.
SettingsItemSelect {
    id: root

    property QtObject themeBloc: Providers.themeBloc
    property QtObject settingsBloc: Providers.settingsBloc

    function choose(id) {
        if (!themeBloc || id === themeBloc.themeId)
            return;
        const known = themeBloc.themes.some(theme => theme.id === id);
        if (!known)
            return;
        themeBloc.change(id);
        settingsBloc.change("selected_theme", id);
    }

    title: qsTranslate("AppLocalizations", "Theme")
    icon: "qrc:/Hourlune/icons/swatch.svg"
    iconColor: AppTheme.background
    value: themeBloc ? themeBloc.themeId : ""
    options: themeBloc ? themeBloc.themes.map(theme => ({ title: theme.name, value: theme.id })) : []
    onChanged: value => root.choose(value)
}
