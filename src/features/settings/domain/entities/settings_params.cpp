/*
 * Ties each setting to its stored name, its default and its place in an ordered map. One switch
 * holds the names, and the reverse lookup searches through it, so the two directions cannot
 * disagree. The map is a plain vector scanned from the front, and the defaults are one shared
 * instance of it.
 */
#include "features/settings/domain/entities/settings_params.h"

#include "features/theme/domain/hourlune_theme.h"

#include <QStringList>

namespace hourlune {

QString settingsParamKey(SettingsParams param) {
    // These names are what the stored JSON contains: after a rename, old entries are no longer
    // recognised and the setting falls back to its default.
    switch (param) {
    case SettingsParams::enabledHapticFeedback:
        return QStringLiteral("enabled_haptic_feedback");
    case SettingsParams::relativeTimezoneOffset:
        return QStringLiteral("relative_timezone_offset");
    case SettingsParams::transparentBackground:
        return QStringLiteral("transparent_background");
    case SettingsParams::selectedTheme:
        return QStringLiteral("selected_theme");
    case SettingsParams::launchAtStart:
        return QStringLiteral("launch_at_start");
    case SettingsParams::timeFormat:
        return QStringLiteral("time_format");
    case SettingsParams::notifyClockChanges:
        return QStringLiteral("notify_clock_changes");
    }
    return {};
}

std::optional<SettingsParams> settingsParamFromKey(const QString &key) {
    // A setting left out of kAllSettingsParams is never found here, so its stored value would be
    // skipped on reading. The match is case-sensitive.
    for (const SettingsParams param : kAllSettingsParams)
        if (settingsParamKey(param) == key)
            return param;
    return std::nullopt;
}

QString describe(const SettingsParamValue &value) {
    if (const auto *flag = std::get_if<SettingsParamBool>(&value))
        return flag->value ? QStringLiteral("true") : QStringLiteral("false");
    return u'"' + std::get<SettingsParamString>(value).value + u'"';
}

SettingsParamsMap::SettingsParamsMap(std::initializer_list<Entry> entries) {
    // Going through set() keeps settings unique: for a duplicate, the last value wins in the first
    // one's place.
    for (const auto &[param, value] : entries)
        set(param, value);
}

const SettingsParamValue *SettingsParamsMap::find(SettingsParams param) const {
    // The pointer refers into the vector, so a later set() that appends may leave it dangling.
    for (const auto &entry : m_entries)
        if (entry.first == param)
            return &entry.second;
    return nullptr;
}

void SettingsParamsMap::set(SettingsParams param, SettingsParamValue value) {
    for (auto &entry : m_entries) {
        if (entry.first == param) {
            entry.second = std::move(value);
            return;
        }
    }
    // Order counts in operator==, which compares the vectors by position: the same pairs added in
    // another order are unequal.
    m_entries.emplace_back(param, std::move(value));
}

QString SettingsParamsMap::toString() const {
    QStringList parts;
    for (const auto &[param, value] : m_entries)
        parts << settingsParamKey(param) + QStringLiteral(": ") + describe(value);
    // Gives, for example, {launch_at_start: true, time_format: "24h"}, and {} for an empty map.
    return u'{' + parts.join(QStringLiteral(", ")) + u'}';
}

const SettingsParamsMap &kDefaultSettingsParams() {
    // Every setting needs an entry, since callers dereference find() on this map unchecked. The
    // kind given here also decides which values a setting accepts.
    static const SettingsParamsMap defaults{
        {SettingsParams::enabledHapticFeedback, SettingsParamBool{true}},
        {SettingsParams::relativeTimezoneOffset, SettingsParamBool{false}},
        {SettingsParams::transparentBackground, SettingsParamBool{true}},
        {SettingsParams::selectedTheme, SettingsParamString{kDefaultTheme().id}},
        {SettingsParams::launchAtStart, SettingsParamBool{true}},
        {SettingsParams::timeFormat, SettingsParamString{QString::fromLatin1(kTimeFormat24)}},
        {SettingsParams::notifyClockChanges, SettingsParamBool{true}},
    };
    return defaults;
}

} // namespace hourlune
