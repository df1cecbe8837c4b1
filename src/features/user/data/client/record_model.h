#pragma once

#include <QString>
#include <map>
#include <nlohmann/json.hpp>
#include <vector>

namespace hourlune {

// A backend record as the app reads it: its id, its own fields, and its expanded relations
// (a single related record is presented as a list of one).
struct RecordModel {
    QString id;
    nlohmann::ordered_json data = nlohmann::ordered_json::object(); // every member but "expand"
    std::map<QString, std::vector<RecordModel>> expand;

    // Throws Failure when `json` is not an object or has no text "id".
    static RecordModel fromJson(const nlohmann::ordered_json &json);

    const std::vector<RecordModel> &expanded(const QString &relation) const;
};

} // namespace hourlune
