/*
 * Supplies defaults for stores that keep no chosen place: reading answers none, while saving and
 * clearing fail with a Failure.
 */
#include "features/places/domain/repository/place_storage_repository.h"

#include "shared/errors/failure.h"

namespace hourlune {

QCoro::Task<std::optional<PlaceEntity>> PlaceStorageRepository::getChosenUserPlace() {
    co_return std::nullopt;
}

QCoro::Task<> PlaceStorageRepository::saveChosenUserPlace(PlaceEntity) {
    throw Failure(QStringLiteral("This store cannot keep a place set by the user"));
    // Never reached, but it makes the function a coroutine, so the Failure comes out when the task
    // is awaited and not from the call itself.
    co_return;
}

QCoro::Task<> PlaceStorageRepository::clearChosenUserPlace() {
    throw Failure(QStringLiteral("This store cannot keep a place set by the user"));
    co_return;
}

} // namespace hourlune
