/*
 * Both the state and the change event carry a whole theme by value; a fresh state starts on the
 * default theme.
 */
#pragma once

#include "features/theme/domain/hourlune_theme.h"

namespace hourlune {

struct ThemeBlocState {
    HourluneTheme theme = kDefaultTheme();
    QString toString() const { return QStringLiteral("ThemeBlocState(%1)").arg(theme.id); }
};

struct ThemeBlocEventChange {
    HourluneTheme theme;
    QString toString() const { return QStringLiteral("ThemeBlocEventChange(%1)").arg(theme.id); }
};

} // namespace hourlune
