import QtQuick
import Hourlune

// A search result with "Add".
RequestedUserCard {
    addMode: true
}
