#pragma once

#include "features/theme/bloc/theme_bloc_state.h"
#include "shared/bloc/bloc.h"

#include <QVariantList>
#include <memory>

namespace hourlune {

class SettingsStorageRepository;

// The chosen theme: restored from the stored settings at start, changed by the theme selector.
// It never writes the store; the selector stores the choice through SettingsBloc.
class ThemeBloc : public Bloc<ThemeBlocState> {
    Q_OBJECT
    Q_PROPERTY(QString themeId READ themeId NOTIFY stateChanged)
    Q_PROPERTY(QString themeName READ themeName NOTIFY stateChanged)
    // [{id, name}] of every theme, in the selector's order.
    Q_PROPERTY(QVariantList themes READ themes CONSTANT)

public:
    explicit ThemeBloc(std::shared_ptr<SettingsStorageRepository> repository,
                       QObject *parent = nullptr);

    QString themeId() const { return state().theme.id; }
    QString themeName() const { return state().theme.name; }
    static QVariantList themes();
    bool isRestored() const { return m_restored; }

    // From QML: picks the theme with this id (an unknown id changes nothing).
    Q_INVOKABLE void change(const QString &id);

Q_SIGNALS:
    // The restore step has finished (whether or not it changed the theme).
    void restored();

private:
    void _onChange(ThemeBlocEventChange event, Emitter emit);
    QCoro::Task<> _restore();

    std::shared_ptr<SettingsStorageRepository> m_repository;
    bool m_restored = false;
};

} // namespace hourlune
