/*
 * Provides the Qt Quick Test entry point with the statically linked HourlunePlugin imported.
 */
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(HourlunePlugin)

QUICK_TEST_MAIN(hourlune)
