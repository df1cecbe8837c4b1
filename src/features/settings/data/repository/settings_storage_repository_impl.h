#pragma once

#include "features/settings/domain/repository/settings_storage_repository.h"

#include <QString>
#include <memory>

class QSettings;

namespace hourlune {

// The settings as one compact JSON text under "settings_storage" in the preferences store.
class SettingsStorageRepositoryImpl : public SettingsStorageRepository {
public:
    static constexpr const char *kStorageKey = "settings_storage";

    // Without a store, the application's own preferences (QSettings in the native format).
    explicit SettingsStorageRepositoryImpl(std::shared_ptr<QSettings> preferences = {});
    ~SettingsStorageRepositoryImpl() override;

    QCoro::Task<SettingsParamsMap> read() override;
    QCoro::Task<> save(SettingsParamsMap params) override;

    // The stored text for a map and the map for a stored text (throws Failure).
    static QString encode(const SettingsParamsMap &params);
    static SettingsParamsMap decode(const QString &text);

private:
    std::shared_ptr<QSettings> m_preferences;
};

} // namespace hourlune
