#pragma once

#include "features/places/domain/entities/place_entity.h"

#include <QString>
#include <optional>

namespace hourlune {

// A user as the friends screens show them.
struct UserEntity {
    QString id;
    QString email; // "" when absent
    QString name;
    QString status; // the status line; "" when absent
    QString avatar; // full address of the avatar image; "" when none
    std::optional<PlaceEntity> place;

    bool operator==(const UserEntity &other) const = default;
};

} // namespace hourlune
