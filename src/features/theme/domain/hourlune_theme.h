#pragma once

#include "features/theme/domain/app_theme_data.h"

#include <QList>

namespace hourlune {

// One built-in theme: a dark and a light variant.
struct HourluneTheme {
    QString id; // what the selected_theme setting stores
    QString name;
    AppThemeData dark;
    AppThemeData light;

    // The variant for the system appearance.
    const AppThemeData &variant(bool systemDark) const { return systemDark ? dark : light; }
    bool operator==(const HourluneTheme &) const = default;
};

// The six themes in the selector's order; built on first use.
const QList<HourluneTheme> &kCoreThemes();
// The first of them, "default".
const HourluneTheme &kDefaultTheme();
// The theme with exactly this id, or null.
const HourluneTheme *findCoreTheme(const QString &id);

} // namespace hourlune
