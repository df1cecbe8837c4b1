#include "features/theme/app_theme.h"

#include "features/theme/app_fonts.h"
#include "features/theme/system_appearance.h"

namespace hourlune {

AppTheme::AppTheme(QObject *parent)
    : AppTheme(&SystemAppearance::instance(), parent) {
    // The engine makes this before any text asks for "SFProRounded"; start-up may have done it.
    installAppFonts();
}

AppTheme::AppTheme(SystemAppearance *appearance, QObject *parent)
    : QObject(parent)
    , m_appearance(appearance) {
    if (m_appearance)
        connect(m_appearance, &SystemAppearance::changed, this, &AppTheme::refresh);
    const HourluneTheme &theme = kDefaultTheme();
    m_themeId = theme.id;
    m_data = theme.variant(systemDark());
}

bool AppTheme::systemDark() const {
    return m_appearance && m_appearance->isDark();
}

void AppTheme::setBloc(ThemeBloc *bloc) {
    if (m_bloc == bloc)
        return;
    disconnect(m_blocConnection);
    m_bloc = bloc;
    if (m_bloc)
        m_blocConnection = connect(m_bloc, &BlocBase::stateChanged, this, &AppTheme::refresh);
    Q_EMIT blocChanged();
    refresh();
}

void AppTheme::refresh() {
    const HourluneTheme &theme = m_bloc ? m_bloc->state().theme : kDefaultTheme();
    m_themeId = theme.id;
    m_data = theme.variant(systemDark());
    // Every new theme state or appearance counts as a change, as a new state does.
    Q_EMIT changed();
}

QVariantMap AppTheme::material() const {
    const MaterialTheme theme = toMaterial(m_data);
    return {
        {QStringLiteral("theme"), theme.dark ? 1 : 0},
        {QStringLiteral("primary"), theme.primary},
        {QStringLiteral("accent"), theme.accent},
        {QStringLiteral("onPrimary"), theme.onPrimary},
        {QStringLiteral("secondary"), theme.secondary},
        {QStringLiteral("background"), theme.background},
        {QStringLiteral("foreground"), theme.foreground},
        {QStringLiteral("outline"), theme.outline},
        {QStringLiteral("divider"), theme.divider},
        {QStringLiteral("fontFamily"), theme.fontFamily},
    };
}

} // namespace hourlune
