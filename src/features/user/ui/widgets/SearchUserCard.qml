import QtQuick
import Hourlune

// A search result with where we stand and its action ("Add", or "Accept" when they asked me).
RequestedUserCard {
    addMode: true
}
