/*
 * Holds at most one unsent status line, stored as JSON text under a single preferences key.
 * Writing replaces the previous entry, and reading leaves a good entry in place until clear() is
 * called. An entry that cannot be understood is dropped during the read, so the warning is not
 * repeated on the next one.
 */
#include "features/user/data/storage/unsent_status_settings.h"

#include "features/diagnostics/log.h"
#include "shared/data/json.h"

#include <QSettings>
#include <nlohmann/json.hpp>

namespace hourlune {

namespace {

QString textOf(const nlohmann::ordered_json &json, const char *key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                               : QString();
}

} // namespace

std::optional<UnsentStatus> UnsentStatusSettingsRepository::read() {
    QSettings settings;
    const QString text = settings.value(QLatin1String(kKey)).toString();
    if (text.isEmpty())
        return std::nullopt;
    const auto json = parseJsonOrDiscarded(text.toStdString());
    // Each contains() must come before its lookup: indexing a const JSON object with an absent key
    // is undefined behaviour.
    if (!json.is_object() || !json.contains("user") || !json["user"].is_string() ||
        !json.contains("status") || !json["status"].is_string()) {
        // Damaged: nothing to send, and nothing to keep.
        Log::instance().warning(QStringLiteral("The unsent status line could not be read"));
        clear();
        return std::nullopt;
    }
    // A missing "base", or one that is not a string, is tolerated and read as "", unlike the two
    // fields checked above.
    return UnsentStatus{textOf(json, "user"), textOf(json, "status"), textOf(json, "base")};
}

void UnsentStatusSettingsRepository::write(const UnsentStatus &unsent) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["user"] = unsent.userId.toStdString();
    json["status"] = unsent.status.toStdString();
    json["base"] = unsent.base.toStdString();
    QSettings settings;
    settings.setValue(QLatin1String(kKey), QString::fromStdString(json.dump()));
    settings.sync();
}

void UnsentStatusSettingsRepository::clear() {
    QSettings settings;
    // Without a stored entry there is nothing to remove, so the sync is spared.
    if (!settings.contains(QLatin1String(kKey)))
        return;
    settings.remove(QLatin1String(kKey));
    settings.sync();
}

} // namespace hourlune
