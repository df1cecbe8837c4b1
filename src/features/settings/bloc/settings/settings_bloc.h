#pragma once

#include "features/settings/bloc/settings/settings_bloc_state.h"
#include "shared/bloc/bloc.h"

#include <QVariant>
#include <memory>

namespace hourlune {

class AppService;
class SettingsStorageRepository;

// The user's settings while the app runs: restored at start, saved after every change, and
// launch at login kept in step with its setting.
class SettingsBloc : public Bloc<SettingsBlocState> {
    Q_OBJECT
    Q_PROPERTY(bool enabledHapticFeedback READ enabledHapticFeedback NOTIFY stateChanged)
    Q_PROPERTY(bool relativeTimezoneOffset READ relativeTimezoneOffset NOTIFY stateChanged)
    Q_PROPERTY(bool transparentBackground READ transparentBackground NOTIFY stateChanged)
    Q_PROPERTY(QString selectedTheme READ selectedTheme NOTIFY stateChanged)
    Q_PROPERTY(bool launchAtStart READ launchAtStart NOTIFY stateChanged)
    // "24h", "12h" or "system"; a damaged stored value reads as "24h".
    Q_PROPERTY(QString timeFormat READ timeFormat NOTIFY stateChanged)
    Q_PROPERTY(bool notifyClockChanges READ notifyClockChanges NOTIFY stateChanged)

public:
    SettingsBloc(std::shared_ptr<AppService> appService,
                 std::shared_ptr<SettingsStorageRepository> repository, QObject *parent = nullptr);

    bool enabledHapticFeedback() const { return flag(SettingsParams::enabledHapticFeedback); }
    bool relativeTimezoneOffset() const { return flag(SettingsParams::relativeTimezoneOffset); }
    bool transparentBackground() const { return flag(SettingsParams::transparentBackground); }
    bool launchAtStart() const { return flag(SettingsParams::launchAtStart); }
    QString selectedTheme() const;
    QString timeFormat() const;
    bool notifyClockChanges() const { return flag(SettingsParams::notifyClockChanges); }

    // From QML: `key` is the stored name ("enabled_haptic_feedback"), `value` a bool or a text
    // as the setting expects.
    Q_INVOKABLE void change(const QString &key, const QVariant &value);

    // The start-up sequence has finished: restored, saving, launch at login checked.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    void ready();

private:
    void _onBatch(SettingsBlocEventBatch event, Emitter emit);
    void _onChange(SettingsBlocEventChange event, Emitter emit);
    QCoro::Task<> _init();
    QCoro::Task<> _restore();
    void _save(SettingsParamsMap params);
    void _toggleLaunchAtStartup(bool enabled);

    bool flag(SettingsParams param) const { return state().get<SettingsParamBool>(param).value; }

    std::shared_ptr<AppService> m_appService;
    std::shared_ptr<SettingsStorageRepository> m_repository;
    bool m_ready = false;
};

} // namespace hourlune
