#pragma once

#include "features/settings/domain/entities/settings_params.h"

#include <qcoro/qcorotask.h>

namespace hourlune {

// Where the settings are kept between runs.
class SettingsStorageRepository {
public:
    virtual ~SettingsStorageRepository() = default;
    // The stored settings: only the keys that were found. Throws Failure when the stored entry
    // cannot be read as settings.
    virtual QCoro::Task<SettingsParamsMap> read() = 0;
    // Replaces the stored settings with the whole map.
    virtual QCoro::Task<> save(SettingsParamsMap params) = 0;
};

} // namespace hourlune
