/*
 * Maps backend records and plain JSON maps to user objects, and users back to JSON. Both
 * fromPocketBase methods first rewrite the record through withAvatarAndId, so fromMap finds a full
 * avatar address and the record's id, then leave the reading to fromMap. PocketBaseUser is
 * lenient: only a bad id throws, while other unreadable members are left empty and collected as
 * FieldProblems, which go to the caller's list or, without one, to the log. PocketBaseSearchUser
 * is strict and throws on a bad id, name or email.
 */
#include "features/user/data/dto/pocketbase_user.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/record_model.h"
#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include <QUrl>

namespace hourlune {

namespace {

using Json = nlohmann::ordered_json;

// Missing, null and non-text members all throw; an empty string passes. The message reads like:
// PocketBaseUser: "id" is not text.
QString requireText(const Json &map, const char *key, const char *what) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        throw Failure(
            QStringLiteral("%1: \"%2\" is not text").arg(QLatin1String(what), QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

// A text member that may be absent or null; anything else is a problem of that field.
QString looseText(const Json &map, const char *key, std::vector<FieldProblem> &problems,
                  bool required = false) {
    // `required` matters only for an absent or null member; a wrong type such as 5 is reported
    // either way. The caller gets an empty string in both cases and carries on with the next
    // field.
    const auto it = map.find(key);
    if (it != map.end() && it->is_string())
        return QString::fromStdString(it->get<std::string>());
    if (it == map.end() || it->is_null()) {
        if (required)
            problems.push_back({QString::fromLatin1(key), QStringLiteral("it is missing")});
    } else {
        problems.push_back({QString::fromLatin1(key), QStringLiteral("it is not text")});
    }
    return {};
}

QString optionalText(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

// Works on a copy, so the record keeps its bare file name. An avatar that is absent, empty or not
// text becomes null here, which hides a wrong type from whoever reads the map afterwards.
Json withAvatarAndId(const RecordModel &record, const QString &baseUrl) {
    Json map = record.data;
    const auto url = avatarUrl(baseUrl, record.id, optionalText(map, "avatar"));
    map["avatar"] = url ? Json(url->toStdString()) : Json(nullptr);
    map["id"] = record.id.toStdString();
    return map;
}

} // namespace

// Id and file name are percent-encoded separately, so a slash inside either cannot add a path
// segment. For id "u1" and file "a b.png" the path ends in "/u1/a%20b.png". `baseUrl` is joined as
// it stands and must not end in a slash.
std::optional<QString> avatarUrl(const QString &baseUrl, const QString &recordId,
                                 const QString &fileName) {
    if (fileName.isEmpty())
        return std::nullopt;
    return baseUrl + QStringLiteral("/api/files/_pb_users_auth_/") +
           QString::fromLatin1(QUrl::toPercentEncoding(recordId)) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

void logFieldProblem(const QString &userId, const FieldProblem &problem) {
    const QString text = QStringLiteral("the member \"%1\" of user %2 cannot be read: %3")
                             .arg(problem.field, userId, problem.reason);
    Log::instance().error(problem.field == QLatin1String("place")
                              ? QStringLiteral("ERROR MAPPING PLACE")
                              : QStringLiteral("ERROR MAPPING USER"),
                          std::make_exception_ptr(Failure(text)));
}

PocketBaseUser PocketBaseUser::fromPocketBase(const RecordModel &record, const QString &baseUrl,
                                              std::vector<FieldProblem> *problems) {
    std::vector<FieldProblem> found;
    // Must look at the raw record: withAvatarAndId turns a non-text avatar into null, and fromMap
    // would then take it for a user without one.
    if (const auto avatar = record.data.find("avatar");
        avatar != record.data.end() && !avatar->is_null() && !avatar->is_string())
        found.push_back({QStringLiteral("avatar"), QStringLiteral("it is not text")});
    // Passing `found` keeps fromMap from logging, so each problem is reported once, below, with
    // the avatar problem first.
    PocketBaseUser user = fromMap(withAvatarAndId(record, baseUrl), &found);
    if (problems)
        problems->insert(problems->end(), found.begin(), found.end());
    else
        for (const auto &problem : found)
            logFieldProblem(user.id, problem);
    return user;
}

PocketBaseUser PocketBaseUser::fromMap(const Json &map, std::vector<FieldProblem> *problems) {
    PocketBaseUser user;
    // Read first and allowed to throw, because the log lines for the other fields need the id.
    user.id = requireText(map, "id", "PocketBaseUser");
    std::vector<FieldProblem> found;
    if (const auto place = map.find("place"); place != map.end() && !place->is_null()) {
        if (!place->is_object()) {
            found.push_back({QStringLiteral("place"), QStringLiteral("it is not an object")});
        } else if (const int depth = jsonValueDepth(*place); depth > kMaxPlaceDepth) {
            found.push_back({QStringLiteral("place"),
                             QStringLiteral("it is nested %1 levels deep").arg(depth)});
        } else if (auto read = UserPlace::fromMap(*place)) {
            user.place = std::move(*read);
        }
    }
    user.name = looseText(map, "name", found, true);
    user.email = looseText(map, "email", found);
    user.avatar = looseText(map, "avatar", found);
    user.status = looseText(map, "status", found);
    // Appends, so entries already in the caller's list stay.
    if (problems)
        problems->insert(problems->end(), found.begin(), found.end());
    else
        for (const auto &problem : found)
            logFieldProblem(user.id, problem);
    return user;
}

// Text fields that were absent when read are written as "", not null; only an unset place becomes
// null. `avatar` goes out as held, which after fromPocketBase is the full address and not the file
// name.
Json PocketBaseUser::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["email"] = email.toStdString();
    map["avatar"] = avatar.toStdString();
    map["name"] = name.toStdString();
    map["status"] = status.toStdString();
    map["place"] = place ? place->toBackendMap() : Json(nullptr);
    return map;
}

// An empty optional means "keep the current value", so this cannot clear a place. A status of ""
// does count as given and replaces the old one.
PocketBaseUser PocketBaseUser::copyWith(std::optional<PlaceEntity> newPlace,
                                        std::optional<QString> newStatus) const {
    PocketBaseUser copy = *this;
    if (newPlace)
        copy.place = std::move(newPlace);
    if (newStatus)
        copy.status = std::move(*newStatus);
    return copy;
}

QString PocketBaseUser::toString() const {
    return QStringLiteral("PocketBaseUser(id: %1, name: %2, status: %3)").arg(id, name, status);
}

PocketBaseSearchUser PocketBaseSearchUser::fromPocketBase(const RecordModel &record,
                                                          const QString &baseUrl) {
    return fromMap(withAvatarAndId(record, baseUrl));
}

PocketBaseSearchUser PocketBaseSearchUser::fromMap(const Json &map) {
    PocketBaseSearchUser user;
    user.id = requireText(map, "id", "PocketBaseSearchUser");
    user.name = requireText(map, "name", "PocketBaseSearchUser");
    user.email = requireText(map, "email", "PocketBaseSearchUser");
    // The avatar is the one optional member: null or a wrong type leaves it unset without an
    // error.
    if (const auto avatar = map.find("avatar"); avatar != map.end() && avatar->is_string())
        user.avatar = QString::fromStdString(avatar->get<std::string>());
    return user;
}

} // namespace hourlune
