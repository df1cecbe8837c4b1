import QtQuick
import Hourlune

// The places tab.
Item {
    id: screen
    Accessible.role: Accessible.Pane
    Accessible.name: "Places"
}
