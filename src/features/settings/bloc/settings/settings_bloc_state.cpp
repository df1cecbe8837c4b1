/*
 * Renders the settings state and its two events as text, leaving the contents to
 * SettingsParamsMap::toString and describe, so a text value appears in quotes and a bool does not.
 */
#include "features/settings/bloc/settings/settings_bloc_state.h"

namespace hourlune {

QString SettingsBlocState::toString() const {
    return QStringLiteral("SettingsBlocState(%1)").arg(params.toString());
}

QString SettingsBlocEventChange::toString() const {
    return QStringLiteral("SettingsBlocEventChange(%1: %2)")
        .arg(settingsParamKey(param), describe(value));
}

QString SettingsBlocEventBatch::toString() const {
    return QStringLiteral("SettingsBlocEventBatch(%1)").arg(params.toString());
}

} // namespace hourlune
