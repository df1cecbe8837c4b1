import QtQuick
import Hourlune

// The friends tab.
Item {
    id: screen
    Accessible.role: Accessible.Pane
    Accessible.name: "Friends"
}
