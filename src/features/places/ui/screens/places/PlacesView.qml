import QtQuick
import QtQuick.Controls
import Hourlune

// The world clock: a scrolling list under a pinned header, with the time dial over the bottom
// edge. Everything shown comes from the three state containers given.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: null
    property QtObject appBloc: null
    property QtObject settingsBloc: null
    // Opens the place search; the screen gives AppRouter's modal.
    property var openSearch: null

    readonly property alias scroll: scroll
    readonly property alias header: header
    readonly property alias cards: cards
    readonly property alias dial: dial
    readonly property alias addButton: addButton

    implicitWidth: 360
    implicitHeight: 640

    Flickable {
        id: scroll
        anchors.fill: parent
        // Always scrollable, so the header can be pulled even when the list is short.
        contentHeight: Math.max(height + 1, content.height)
        boundsBehavior: Flickable.DragAndOvershootBounds
        flickableDirection: Flickable.VerticalFlick
        clip: true
        onContentYChanged: cards.closeOpen()

        ScrollBar.vertical: ScrollBar {
            policy: ScrollBar.AsNeeded
            Accessible.name: qsTranslate("AppLocalizations", "Places")
        }

        Column {
            id: content
            width: scroll.width

            Item {
                width: 1
                height: 80 // the header's room
            }
            PlaceCards {
                id: cards
                width: parent.width
                theme: root.theme
                placesBloc: root.placesBloc
                appBloc: root.appBloc
                settingsBloc: root.settingsBloc
            }
            Item {
                width: parent.width
                height: addButton.height + 16
                PlaceholderButton {
                    id: addButton
                    objectName: "addPlace"
                    x: 8
                    y: 8
                    width: parent.width - 16
                    theme: root.theme
                    text: qsTranslate("AppLocalizations", "Add new place")
                    onTap: {
                        if (root.openSearch)
                            root.openSearch();
                    }
                    Accessible.role: Accessible.Button
                    Accessible.name: text
                    Accessible.onPressAction: tap()
                }
            }
            Item {
                width: 1
                height: 100 // the last card scrolls clear of the dial
            }
        }
    }

    PlaceHeader {
        id: header
        objectName: "placeHeader"
        width: parent.width
        // 80 expanded, pinned at 65, longer while pulled down.
        height: Math.max(65, 80 - scroll.contentY)
        theme: root.theme
        placesBloc: root.placesBloc
        appBloc: root.appBloc
        backdrop: scroll
    }

    TimeScrollerWrapper {
        id: dial
        anchors.bottom: parent.bottom
        width: parent.width
        theme: root.theme
        appBloc: root.appBloc
    }

    // A press anywhere outside the open card closes its action (and goes on to what was hit).
    MouseArea {
        anchors.fill: parent
        enabled: cards.openId !== ""
        z: 100
        onPressed: mouse => {
            const open = cards.wrapperFor(cards.openId);
            if (open) {
                const p = mapToItem(open, mouse.x, mouse.y);
                if (!open.contains(p))
                    cards.closeOpen();
            }
            mouse.accepted = false;
        }
    }
}
