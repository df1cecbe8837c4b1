#pragma once

#include "features/places/domain/repository/locations_repository.h"

#include <QLocale>
#include <memory>

namespace hourlune {

// Google's street-level search when the environment file has a non-empty GOOGLE_MAP_API_KEY,
// otherwise the offline city database: both answer the same way.
std::shared_ptr<LocationsRepository> makeLocationsRepository(const QLocale &locale);

} // namespace hourlune
