/*
 * Converts backend records into two user types, and one of these back into JSON. fromPocketBase
 * first replaces the avatar's file name with its full address and then passes the map to fromMap,
 * which checks and reads the fields. A caller of fromMap therefore supplies the address itself.
 * Required texts throw Failure when absent, while optional ones do not.
 */
#include "features/user/data/dto/pocketbase_user.h"

#include "features/diagnostics/log.h"
#include "features/user/data/client/record_model.h"
#include "shared/errors/failure.h"

#include <QUrl>

namespace hourlune {

namespace {

using Json = nlohmann::ordered_json;

// Checks presence and type only, so an empty text passes. A missing name gives the failure
// PocketBaseUser: "name" is not text.
QString requireText(const Json &map, const char *key, const char *what) {
    const auto it = map.find(key);
    if (it == map.end() || !it->is_string())
        throw Failure(
            QStringLiteral("%1: \"%2\" is not text").arg(QLatin1String(what), QLatin1String(key)));
    return QString::fromStdString(it->get<std::string>());
}

QString optionalText(const Json &map, const char *key) {
    const auto it = map.find(key);
    return it != map.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                              : QString();
}

// Works on a copy, so the record keeps its file name. The id comes from record.id, which makes the
// map complete even if `data` lacks one.
Json withAvatarAndId(const RecordModel &record, const QString &baseUrl) {
    Json map = record.data;
    const auto url = avatarUrl(baseUrl, record.id, optionalText(map, "avatar"));
    map["avatar"] = url ? Json(url->toStdString()) : Json(nullptr);
    map["id"] = record.id.toStdString();
    return map;
}

} // namespace

std::optional<QString> avatarUrl(const QString &baseUrl, const QString &recordId,
                                 const QString &fileName) {
    if (fileName.isEmpty())
        return std::nullopt;
    // Encoding keeps a space or slash in a name from altering the path: "my pic.png" of record
    // "r1" ends in r1/my%20pic.png. baseUrl is joined as it stands, so a trailing slash would be
    // doubled.
    return baseUrl + QStringLiteral("/api/files/_pb_users_auth_/") +
           QString::fromLatin1(QUrl::toPercentEncoding(recordId)) + QLatin1Char('/') +
           QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

PocketBaseUser PocketBaseUser::fromPocketBase(const RecordModel &record, const QString &baseUrl) {
    return fromMap(withAvatarAndId(record, baseUrl));
}

PocketBaseUser PocketBaseUser::fromMap(const Json &map) {
    PocketBaseUser user;
    // A missing or null place is normal and stays unset. One of the wrong type is logged and not
    // thrown, so the user still loads.
    if (const auto place = map.find("place"); place != map.end() && !place->is_null()) {
        if (place->is_object()) {
            if (auto read = UserPlace::fromMap(*place))
                user.place = std::move(*read);
        } else {
            Log::instance().error(QStringLiteral("ERROR MAPPING PLACE"),
                                  std::make_exception_ptr(Failure(
                                      QStringLiteral("the member \"place\" is not an object"))));
        }
    }
    user.id = requireText(map, "id", "PocketBaseUser");
    user.name = requireText(map, "name", "PocketBaseUser");
    user.email = optionalText(map, "email");
    user.avatar = optionalText(map, "avatar");
    user.status = optionalText(map, "status");
    return user;
}

Json PocketBaseUser::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["email"] = email.toStdString();
    // Writes the avatar as held, which after fromPocketBase is the full address and not the file
    // name.
    map["avatar"] = avatar.toStdString();
    map["name"] = name.toStdString();
    map["status"] = status.toStdString();
    map["place"] = place ? place->toBackendMap() : Json(nullptr);
    return map;
}

// An empty optional keeps the old value, so a place can be replaced but not cleared here. A status
// can be cleared by passing an empty text.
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
    // arg() with three texts substitutes in one pass, so a name containing "%3" is printed
    // unchanged.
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
    // Unlike in PocketBaseUser, the email is required here, and a record without it throws.
    user.email = requireText(map, "email", "PocketBaseSearchUser");
    if (const auto avatar = map.find("avatar"); avatar != map.end() && avatar->is_string())
        user.avatar = QString::fromStdString(avatar->get<std::string>());
    return user;
}

} // namespace hourlune
