#pragma once

#include "features/settings/domain/entities/settings_params.h"

namespace hourlune {

struct SettingsBlocState {
    // Always every setting, in enumeration order.
    SettingsParamsMap params = kDefaultSettingsParams();

    // The setting as kind T; the default when it is missing or of the other kind.
    template <typename T> T get(SettingsParams key) const { return _getByType<T>(key); }

    SettingsBlocState copyWith(SettingsParamsMap next) const { return {std::move(next)}; }
    QString toString() const;

private:
    template <typename T> T _getByType(SettingsParams key) const {
        const SettingsParamValue *value = params.find(key);
        if (value && std::holds_alternative<T>(*value))
            return std::get<T>(*value);
        const SettingsParamValue *fallback = kDefaultSettingsParams().find(key);
        if (fallback && std::holds_alternative<T>(*fallback))
            return std::get<T>(*fallback);
        return T{};
    }
};

struct SettingsBlocEventChange {
    SettingsParams param;
    SettingsParamValue value;
    QString toString() const;
};

// The restored settings, merged over the current ones.
struct SettingsBlocEventBatch {
    SettingsParamsMap params;
    QString toString() const;
};

} // namespace hourlune
