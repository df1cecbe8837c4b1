/*
 * Turns a record's JSON into a tree of RecordModel values, reading the relations under "expand"
 * recursively and copying the other members, "id" included, unchanged into `data`.
 */
#include "features/user/data/client/record_model.h"

#include "shared/errors/failure.h"

namespace hourlune {

RecordModel RecordModel::fromJson(const nlohmann::ordered_json &json) {
    if (!json.is_object())
        throw Failure(QStringLiteral("The backend sent a record that is not an object."));
    const auto id = json.find("id");
    if (id == json.end() || !id->is_string())
        throw Failure(QStringLiteral("The backend sent a record without an id."));
    RecordModel record;
    record.id = QString::fromStdString(id->get<std::string>());
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (it.key() != "expand") {
            record.data[it.key()] = it.value();
            continue;
        }
        if (!it->is_object())
            continue;
        // A relation holding one object becomes a list of one; a value such as null gives an empty
        // list under its key. A bad related record makes the whole call throw.
        for (auto rel = it->begin(); rel != it->end(); ++rel) {
            std::vector<RecordModel> related;
            if (rel->is_array()) {
                for (const auto &item : *rel)
                    related.push_back(fromJson(item));
            } else if (rel->is_object()) {
                related.push_back(fromJson(*rel));
            }
            record.expand[QString::fromStdString(rel.key())] = std::move(related);
        }
    }
    return record;
}

const std::vector<RecordModel> &RecordModel::expanded(const QString &relation) const {
    // Static, so the reference returned for an unknown relation stays valid after the call.
    static const std::vector<RecordModel> none;
    const auto it = expand.find(relation);
    return it == expand.end() ? none : it->second;
}

} // namespace hourlune
