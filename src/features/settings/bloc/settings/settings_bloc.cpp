/*
 * Holds the current settings and turns each update into an event whose handler copies the state's
 * map, alters the copy and emits it. Start-up is one coroutine: it waits for the stored settings,
 * connects saving to state changes, compares launch at login with its setting and then announces
 * readiness. Calls to the repository and the service that nobody awaits go through one helper, so
 * their failures are reported and leave the state as it is.
 */
#include "features/settings/bloc/settings/settings_bloc.h"

#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/settings/domain/repository/settings_storage_repository.h"
#include "features/settings/services/app_service.h"

#include <QPointer>

namespace hourlune {

namespace {

// Runs a task nobody waits for; what it throws goes to the uncaught-error handling.
void detach(QCoro::Task<> task, QString context) {
    // The lambda takes the task and the text as parameters, which are moved into the coroutine
    // frame; captures would die with the temporary lambda at the first suspension.
    [](QCoro::Task<> task, QString context) -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            reportUncaught(std::current_exception(), context);
        }
    }(std::move(task), std::move(context));
}

} // namespace

SettingsBloc::SettingsBloc(std::shared_ptr<AppService> appService,
                           std::shared_ptr<SettingsStorageRepository> repository, QObject *parent)
    : Bloc(SettingsBlocState{}, parent)
    , m_appService(std::move(appService))
    , m_repository(std::move(repository)) {
    // Both handlers are registered before _init() starts, because the restore it runs adds a batch
    // event.
    on<SettingsBlocEventBatch>(&SettingsBloc::_onBatch);
    on<SettingsBlocEventChange>(&SettingsBloc::_onChange);
    detach(_init(), QStringLiteral("SettingsBloc start-up"));
}

QString SettingsBloc::selectedTheme() const {
    return state().get<SettingsParamString>(SettingsParams::selectedTheme).value;
}

QString SettingsBloc::timeFormat() const {
    const QString value = state().get<SettingsParamString>(SettingsParams::timeFormat).value;
    // Only the answer is corrected: a stored "13h" reads as "24h" here but stays "13h" in the
    // state and in later saves.
    if (value == QLatin1String(kTimeFormat12) || value == QLatin1String(kTimeFormatSystem))
        return value;
    return QString::fromLatin1(kTimeFormat24);
}

void SettingsBloc::change(const QString &key, const QVariant &value) {
    const auto param = settingsParamFromKey(key);
    if (!param) {
        Log::instance().warning(QStringLiteral("Unknown setting %1").arg(key));
        return;
    }
    // Only the kind of the setting is taken, so no state ever holds the other kind.
    const bool wantsFlag =
        std::holds_alternative<SettingsParamBool>(*kDefaultSettingsParams().find(*param));
    // The type must match exactly, with no conversion: for a flag, the number 1 and the text
    // "true" are both refused and logged.
    if (wantsFlag && value.typeId() == QMetaType::Bool)
        add(SettingsBlocEventChange{*param, SettingsParamBool{value.toBool()}});
    else if (!wantsFlag && value.typeId() == QMetaType::QString)
        add(SettingsBlocEventChange{*param, SettingsParamString{value.toString()}});
    else
        Log::instance().warning(
            QStringLiteral("Setting %1 takes no %2").arg(key, value.typeName()));
}

void SettingsBloc::_onBatch(SettingsBlocEventBatch event, Emitter emit) {
    // Settings the batch lacks keep their current values, so an entry stored without "time_format"
    // leaves that one untouched.
    SettingsParamsMap params = emit.state().params;
    for (const auto &[param, value] : event.params)
        params.set(param, value);
    emit(emit.state().copyWith(std::move(params)));
}

void SettingsBloc::_onChange(SettingsBlocEventChange event, Emitter emit) {
    SettingsParamsMap params = emit.state().params;
    params.set(event.param, event.value);
    emit(emit.state().copyWith(std::move(params)));
    // The request goes out even when the flag already had this value. It is not awaited, so a
    // refusal does not turn the setting back.
    if (event.param == SettingsParams::launchAtStart) {
        if (const auto *flag = std::get_if<SettingsParamBool>(&event.value))
            _toggleLaunchAtStartup(flag->value);
    }
}

QCoro::Task<> SettingsBloc::_restore() {
    // The bloc may be destroyed while the read is pending, so it is checked again before add().
    QPointer<SettingsBloc> self(this);
    try {
        auto read = m_repository->read();
        SettingsParamsMap params = co_await std::move(read);
        if (self)
            add(SettingsBlocEventBatch{std::move(params)});
    } catch (...) {
        // A failed read ends here, so _init() carries on with the state it has, at first the
        // defaults.
        Log::instance().handle(std::current_exception());
    }
}

QCoro::Task<> SettingsBloc::_init() {
    QPointer<SettingsBloc> self(this);
    auto restore = _restore();
    co_await std::move(restore);
    if (!self || isClosed())
        co_return;

    // Connected only after the restore, so a state emitted while the read is pending does not
    // overwrite the stored settings.
    connect(this, &BlocBase::stateChanged, this, [this] { _save(state().params); });

    // Read straight from the map: a missing entry (or one of the other kind) counts as off.
    const SettingsParamValue *stored = state().params.find(SettingsParams::launchAtStart);
    const auto *storedFlag = stored ? std::get_if<SettingsParamBool>(stored) : nullptr;
    // With nothing stored, the state still holds the default, true, so a first run asks for launch
    // at login if the host reports it off.
    const bool wanted = storedFlag && storedFlag->value;

    // This copy keeps the service alive across the await even if the bloc goes away.
    const std::shared_ptr<AppService> service = m_appService;
    try {
        auto isLaunchAtStartupEnabled = service->isLaunchAtStartupEnabled();
        const bool enabled = co_await std::move(isLaunchAtStartupEnabled);
        // Only ever switched on here: a registration the user made elsewhere is left alone.
        if (self && !enabled && wanted)
            _toggleLaunchAtStartup(true);
    } catch (...) {
        // A failed check is reported but does not keep the bloc from becoming ready.
        reportUncaught(std::current_exception(), QStringLiteral("Checking launch at login"));
    }
    if (!self)
        co_return;
    // Set before the signal, so a slot that calls isReady() already gets true.
    m_ready = true;
    Q_EMIT ready();
}

void SettingsBloc::_save(SettingsParamsMap params) {
    detach(m_repository->save(std::move(params)), QStringLiteral("Saving the settings"));
}

void SettingsBloc::_toggleLaunchAtStartup(bool enabled) {
    detach(m_appService->toggleLaunchAtStartup(enabled),
           QStringLiteral("Switching launch at login"));
}

} // namespace hourlune
