/*
 * Supplies the default answer to a lookup by zone, no place, so an implementation without one need
 * not override it.
 */
#include "features/places/domain/repository/locations_repository.h"

namespace hourlune {

QCoro::Task<std::optional<Place>> LocationsRepository::placeOfZone(QString) {
    co_return std::nullopt;
}

} // namespace hourlune
