#pragma once

#include "features/user/domain/repositories/unsent_status_repository.h"

namespace hourlune {

// The unsent status line in the preferences under "unsent_status", as one JSON object
// {"user", "status", "base"}. Not a secret: the text is what the person publishes.
class UnsentStatusSettingsRepository final : public UnsentStatusRepository {
public:
    static constexpr const char *kKey = "unsent_status";

    std::optional<UnsentStatus> read() override;
    void write(const UnsentStatus &unsent) override;
    void clear() override;
};

} // namespace hourlune
