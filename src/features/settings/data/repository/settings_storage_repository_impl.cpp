#include "features/settings/data/repository/settings_storage_repository_impl.h"

#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include <QSettings>
#include <nlohmann/json.hpp>

namespace hourlune {

namespace {

using Json = nlohmann::ordered_json;

// A stored member becomes a value only when it has the kind the setting expects; anything
// else (numbers, null, arrays, objects, the other kind) gives the setting's default.
SettingsParamValue valueFor(SettingsParams param, const Json &member) {
    const SettingsParamValue &fallback = *kDefaultSettingsParams().find(param);
    if (member.is_boolean() && std::holds_alternative<SettingsParamBool>(fallback))
        return SettingsParamBool{member.get<bool>()};
    if (member.is_string() && std::holds_alternative<SettingsParamString>(fallback))
        return SettingsParamString{QString::fromStdString(member.get<std::string>())};
    return fallback;
}

} // namespace

SettingsStorageRepositoryImpl::SettingsStorageRepositoryImpl(std::shared_ptr<QSettings> preferences)
    : m_preferences(preferences ? std::move(preferences) : std::make_shared<QSettings>()) {}

SettingsStorageRepositoryImpl::~SettingsStorageRepositoryImpl() = default;

QString SettingsStorageRepositoryImpl::encode(const SettingsParamsMap &params) {
    Json object = Json::object();
    for (const auto &[param, value] : params) {
        const std::string key = settingsParamKey(param).toStdString();
        if (const auto *flag = std::get_if<SettingsParamBool>(&value))
            object[key] = flag->value;
        else
            object[key] = std::get<SettingsParamString>(value).value.toStdString();
    }
    return QString::fromStdString(object.dump());
}

SettingsParamsMap SettingsStorageRepositoryImpl::decode(const QString &text) {
    Json document;
    try {
        document = parseJson(text.toStdString());
    } catch (const Json::exception &error) {
        throw Failure(QStringLiteral("The stored settings are not JSON: %1").arg(error.what()));
    }
    if (document.is_null())
        return {};
    if (!document.is_object())
        throw Failure(QStringLiteral("The stored settings are not a JSON object"));
    SettingsParamsMap params;
    for (const auto &[name, member] : document.items()) {
        if (const auto param = settingsParamFromKey(QString::fromStdString(name)))
            params.set(*param, valueFor(*param, member));
    }
    return params;
}

QCoro::Task<SettingsParamsMap> SettingsStorageRepositoryImpl::read() {
    const QVariant stored = m_preferences->value(QString::fromLatin1(kStorageKey));
    co_return decode(stored.isValid() ? stored.toString() : QStringLiteral("{}"));
}

QCoro::Task<> SettingsStorageRepositoryImpl::save(SettingsParamsMap params) {
    // QSettings keeps an access error for good once a write failed; a new object over the same
    // file starts clean, so one transient failure does not fail every later save.
    if (m_preferences->status() == QSettings::AccessError)
        m_preferences =
            std::make_shared<QSettings>(m_preferences->fileName(), m_preferences->format());
    m_preferences->setValue(QString::fromLatin1(kStorageKey), encode(params));
    m_preferences->sync();
    if (m_preferences->status() != QSettings::NoError)
        throw Failure(QStringLiteral("The settings could not be stored"));
    co_return;
}

} // namespace hourlune
