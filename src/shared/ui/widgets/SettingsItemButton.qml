import QtQuick
import Hourlune

// A settings row that runs an action when tapped (`onTap`).
SettingsItemRow {}
