#pragma once

#include "features/user/domain/entities/search_user.h"
#include "features/user/domain/entities/user_entity.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace hourlune {

struct RecordModel;

// The avatar address of a "users" record, or none when its file name is empty.
std::optional<QString> avatarUrl(const QString &baseUrl, const QString &recordId,
                                 const QString &fileName);

// A user record of the backend.
struct PocketBaseUser : UserEntity {
    PocketBaseUser() = default;
    explicit PocketBaseUser(UserEntity entity)
        : UserEntity(std::move(entity)) {}

    // The record's fields with "avatar" made into its address and "id" set, then fromMap.
    static PocketBaseUser fromPocketBase(const RecordModel &record, const QString &baseUrl);
    // Throws Failure when "id" or "name" is not text. A "place" that is not an object is logged
    // ("ERROR MAPPING PLACE") and the user comes without a place.
    static PocketBaseUser fromMap(const nlohmann::ordered_json &map);
    // "id", "email", "avatar", "name", "status", "place" in this order.
    nlohmann::ordered_json toMap() const;

    PocketBaseUser copyWith(std::optional<PlaceEntity> place = std::nullopt,
                            std::optional<QString> status = std::nullopt) const;
    QString toString() const;
};

// A record of the "search_users" view.
struct PocketBaseSearchUser : SearchUser {
    static PocketBaseSearchUser fromPocketBase(const RecordModel &record, const QString &baseUrl);
    // Throws Failure when "id", "name" or "email" is not text; "avatar" is text or none.
    static PocketBaseSearchUser fromMap(const nlohmann::ordered_json &map);
};

} // namespace hourlune
