#include "features/theme/app_theme.h"

namespace hourlune {

AppTheme::AppTheme(QObject *parent) : QObject(parent) {}

} // namespace hourlune
