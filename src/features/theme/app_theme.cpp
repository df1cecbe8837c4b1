/*
 * Turns the chosen theme and the system's light or dark appearance into the values the interface
 * shows, fading the colours when they change. A new bloc state, another bloc and an appearance
 * change all lead to refresh(), which either takes the new values at once or starts an animation
 * that calls step() as it advances. m_data is what is shown now, while m_from and m_target are the
 * two ends of the transition. Both paths update m_data before they emit changed().
 */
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
    // The first values are set directly and not through refresh(), so construction starts no
    // transition and emits nothing.
    const HourluneTheme &theme = kDefaultTheme();
    m_themeId = theme.id;
    m_data = theme.variant(systemDark());
}

// Without an appearance object the answer is false, which selects the light variant.
bool AppTheme::systemDark() const {
    return m_appearance && m_appearance->isDark();
}

void AppTheme::setBloc(ThemeBloc *bloc) {
    if (m_bloc == bloc)
        return;
    // The old bloc must be cut off first, or its states would go on triggering refresh(). On the
    // first call the connection is still empty and disconnecting does nothing.
    disconnect(m_blocConnection);
    m_bloc = bloc;
    if (m_bloc)
        m_blocConnection = connect(m_bloc, &BlocBase::stateChanged, this, &AppTheme::refresh);
    // Listeners to blocChanged still see the previous theme's values; refresh() brings the new
    // ones, or the default theme's when the bloc is null.
    Q_EMIT blocChanged();
    refresh();
}

void AppTheme::setTransitionDuration(int milliseconds) {
    // Negative durations become 0, which refresh() takes as "switch at once". A transition already
    // running keeps the duration it started with.
    milliseconds = qMax(0, milliseconds);
    if (m_transitionDuration == milliseconds)
        return;
    m_transitionDuration = milliseconds;
    Q_EMIT transitionDurationChanged();
}

void AppTheme::refresh() {
    const HourluneTheme &theme = m_bloc ? m_bloc->state().theme : kDefaultTheme();
    m_themeId = theme.id;
    const AppThemeData target = theme.variant(systemDark());
    // The comparison is with the colours shown now, not with the last target. A theme that differs
    // only in, say, its radius therefore switches without an animation. A colour added to the fade
    // has to be added here, in the block that restores the old colours, and in step().
    const bool colours = target.primary != m_data.primary ||
                         target.foreground != m_data.foreground ||
                         target.background != m_data.background || target.danger != m_data.danger ||
                         target.secondary != m_data.secondary;
    // A running transition has to stop here, or its next step() would overwrite the new values
    // with a blend towards the old target.
    if (m_transitionDuration <= 0 || !colours) {
        if (m_transition)
            m_transition->stop();
        m_data = target;
        // Every new theme state or appearance counts as a change, as a new state does.
        Q_EMIT changed();
        return;
    }
    // Everything but the colours switches at once; the colours move linearly from where they
    // are now, also when a transition is already under way.
    m_from = m_data;
    m_target = target;
    m_data = target;
    // Puts back the colours on show after the whole target was copied. If a change to a third
    // theme comes halfway through a fade, m_from holds the halfway colours and the new fade starts
    // there without a jump.
    m_data.primary = m_from.primary;
    m_data.foreground = m_from.foreground;
    m_data.background = m_from.background;
    m_data.danger = m_from.danger;
    m_data.secondary = m_from.secondary;
    // Made on first need, owned by this object and reused, so the signal is connected once.
    if (!m_transition) {
        m_transition = new QVariantAnimation(this);
        m_transition->setStartValue(0.0);
        m_transition->setEndValue(1.0);
        m_transition->setEasingCurve(QEasingCurve::Linear);
        connect(m_transition, &QVariantAnimation::valueChanged, this,
                [this](const QVariant &value) { step(value.toDouble()); });
    }
    // start() does nothing on an animation that is already running, so it is stopped first to
    // begin again at 0. m_from and m_target are already set by now, because starting can call
    // step().
    m_transition->stop();
    m_transition->setDuration(m_transitionDuration);
    m_transition->start();
    Q_EMIT changed();
}

// Blends between the two fixed ends and not from the last value, so rounding does not build up.
// With a duration of 200 ms, progress is 0.25 after 50 ms.
void AppTheme::step(double progress) {
    m_data.primary = lerpColor(m_from.primary, m_target.primary, progress);
    m_data.foreground = lerpColor(m_from.foreground, m_target.foreground, progress);
    m_data.background = lerpColor(m_from.background, m_target.background, progress);
    m_data.danger = lerpColor(m_from.danger, m_target.danger, progress);
    m_data.secondary = lerpColor(m_from.secondary, m_target.secondary, progress);
    // Copying the target lands on it exactly, whatever rounding the blend left, so a later
    // refresh() to the same theme finds no colour difference.
    if (progress >= 1.0)
        m_data = m_target;
    Q_EMIT changed();
}

// Built from m_data, so during a transition it gives the in-between colours.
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

// Lists both variants of the core themes, dark before light, whatever theme is active. The name's
// suffix follows the variant asked for, while "dark" follows the brightness stored in that
// variant.
QVariantList AppTheme::variants() const {
    QVariantList list;
    for (const HourluneTheme &theme : kCoreThemes()) {
        for (const bool dark : {true, false}) {
            const AppThemeData &v = theme.variant(dark);
            list.append(QVariantMap{
                {QStringLiteral("name"),
                 theme.name + (dark ? QStringLiteral(" dark") : QStringLiteral(" light"))},
                {QStringLiteral("dark"), v.brightness == Brightness::dark},
                {QStringLiteral("primary"), v.primary},
                {QStringLiteral("foreground"), v.foreground},
                {QStringLiteral("background"), v.background},
                {QStringLiteral("danger"), v.danger},
                {QStringLiteral("secondary"), v.secondary},
                {QStringLiteral("backgroundOpacity"), v.backgroundOpacity},
                {QStringLiteral("inactiveOpacity"), v.inactiveOpacity},
                {QStringLiteral("radius"), v.radius},
                {QStringLiteral("duration"), int(v.duration.count())},
            });
        }
    }
    return list;
}

} // namespace hourlune
