/*
 * Holds the selected theme as bloc state and replaces it through a single change event. A pick by
 * id and the id read from the settings at construction take the same path: a lookup among the
 * built-in themes, then an event whose handler emits the new state. An id that matches no theme
 * adds no event, so the state stays as it was.
 */
#include "features/theme/bloc/theme_bloc.h"

#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "features/settings/domain/repository/settings_storage_repository.h"

#include <QPointer>
#include <QVariantMap>

namespace hourlune {

ThemeBloc::ThemeBloc(std::shared_ptr<SettingsStorageRepository> repository, QObject *parent)
    : Bloc(ThemeBlocState{}, parent)
    , m_repository(std::move(repository)) {
    on<ThemeBlocEventChange>(&ThemeBloc::_onChange);
    _restore();
}

QVariantList ThemeBloc::themes() {
    QVariantList list;
    for (const HourluneTheme &theme : kCoreThemes())
        list << QVariantMap{{QStringLiteral("id"), theme.id}, {QStringLiteral("name"), theme.name}};
    return list;
}

void ThemeBloc::change(const QString &id) {
    if (const HourluneTheme *theme = findCoreTheme(id))
        add(ThemeBlocEventChange{*theme});
    else
        Log::instance().warning(QStringLiteral("Unknown theme %1").arg(id));
}

void ThemeBloc::_onChange(ThemeBlocEventChange event, Emitter emit) {
    emit(ThemeBlocState{std::move(event.theme)});
}

QCoro::Task<> ThemeBloc::_restore() {
    // The bloc may be destroyed while the read is suspended. The pointer turns null then, and the
    // code after co_await tests it before it touches a member.
    QPointer<ThemeBloc> self(this);
    // A copy held by the coroutine keeps the repository alive even if the bloc goes first.
    const std::shared_ptr<SettingsStorageRepository> repository = m_repository;
    try {
        auto read = repository->read();
        const SettingsParamsMap params = co_await std::move(read);
        QString wanted = kDefaultTheme().id;
        if (const SettingsParamValue *stored = params.find(SettingsParams::selectedTheme)) {
            // A value of the other kind counts as no choice.
            if (const auto *text = std::get_if<SettingsParamString>(stored))
                wanted = text->value;
        }
        Log::instance().log(QStringLiteral("THEME: ") + wanted);
        if (const HourluneTheme *theme = findCoreTheme(wanted); theme && self)
            add(ThemeBlocEventChange{*theme});
    } catch (...) {
        // Not the theme's to handle: the default theme stays.
        reportUncaught(std::current_exception(), QStringLiteral("ThemeBloc restore"));
    }
    // Reached after a failed read too, so listeners to restored() do not wait forever.
    if (self) {
        m_restored = true;
        Q_EMIT restored();
    }
}

} // namespace hourlune
