#pragma once

#include <QString>
#include <array>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

namespace hourlune {

// The user's settings. The order is that of the defaults, of every state and of the stored JSON.
enum class SettingsParams {
    enabledHapticFeedback,
    relativeTimezoneOffset,
    transparentBackground,
    selectedTheme,
    launchAtStart,
    // Added after the first five: older stored entries simply lack them.
    timeFormat,         // "24h" (the default), "12h" or "system"
    notifyClockChanges, // a desktop notification the day before the own zone changes
};

inline constexpr std::array kAllSettingsParams{
    SettingsParams::enabledHapticFeedback, SettingsParams::relativeTimezoneOffset,
    SettingsParams::transparentBackground, SettingsParams::selectedTheme,
    SettingsParams::launchAtStart,         SettingsParams::timeFormat,
    SettingsParams::notifyClockChanges,
};

// The values of `timeFormat`; anything else stored reads as the first.
inline constexpr const char *kTimeFormat24 = "24h";
inline constexpr const char *kTimeFormat12 = "12h";
inline constexpr const char *kTimeFormatSystem = "system";

// The member name in the stored JSON ("enabled_haptic_feedback", ...).
QString settingsParamKey(SettingsParams param);
std::optional<SettingsParams> settingsParamFromKey(const QString &key);

struct SettingsParamBool {
    bool value = false;
    bool operator==(const SettingsParamBool &) const = default;
};

struct SettingsParamString {
    QString value;
    bool operator==(const SettingsParamString &) const = default;
};

// A setting's value: exactly one of the two kinds.
using SettingsParamValue = std::variant<SettingsParamBool, SettingsParamString>;

QString describe(const SettingsParamValue &value);

// An insertion-ordered map from setting to value; setting a present key keeps its place.
class SettingsParamsMap {
public:
    using Entry = std::pair<SettingsParams, SettingsParamValue>;

    SettingsParamsMap() = default;
    SettingsParamsMap(std::initializer_list<Entry> entries);

    const SettingsParamValue *find(SettingsParams param) const;
    bool contains(SettingsParams param) const { return find(param) != nullptr; }
    void set(SettingsParams param, SettingsParamValue value);

    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    auto begin() const { return m_entries.begin(); }
    auto end() const { return m_entries.end(); }

    bool operator==(const SettingsParamsMap &) const = default;
    QString toString() const;

private:
    std::vector<Entry> m_entries;
};

// The defaults in enumeration order; built on first use.
const SettingsParamsMap &kDefaultSettingsParams();

} // namespace hourlune
