#pragma once

#include "features/user/domain/entities/search_user.h"
#include "features/user/domain/entities/user_entity.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

namespace hourlune {

struct RecordModel;

// The avatar address of a "users" record, or none when its file name is empty.
std::optional<QString> avatarUrl(const QString &baseUrl, const QString &recordId,
                                 const QString &fileName);

// A field of someone's record that could not be read: the user comes without it.
struct FieldProblem {
    QString field;
    QString reason;
};

// The log line of a field problem ("ERROR MAPPING PLACE" for the place), at error level.
void logFieldProblem(const QString &userId, const FieldProblem &problem);

// A user record of the backend.
struct PocketBaseUser : UserEntity {
    PocketBaseUser() = default;
    explicit PocketBaseUser(UserEntity entity)
        : UserEntity(std::move(entity)) {}

    // A place map is two levels deep; anything much deeper is not one.
    static constexpr int kMaxPlaceDepth = 4;

    // The record's fields with "avatar" made into its address and "id" set, then fromMap.
    static PocketBaseUser fromPocketBase(const RecordModel &record, const QString &baseUrl,
                                         std::vector<FieldProblem> *problems = nullptr);
    // Throws Failure when "id" is not text (nothing can be done with such a record). Any other
    // field that cannot be read costs only itself: a "place" that is not an object or is nested
    // too deep gives no place, a "name", "email", "status" or "avatar" that is not text reads
    // as "". Each such field is added to `problems`, or logged when none is given.
    static PocketBaseUser fromMap(const nlohmann::ordered_json &map,
                                  std::vector<FieldProblem> *problems = nullptr);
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
