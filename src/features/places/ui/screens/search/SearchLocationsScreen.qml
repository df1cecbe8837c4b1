import QtQuick
import QtQuick.Controls
import Hourlune

// Adding a place: a search field with the keyboard focus, "Cancel", and the hits of the app's
// place client. Opened as a modal sheet; choosing a hit closes it at once and the place is added
// when its zone is known. A closing screen takes no more input, so a hit is chosen once.
//
// With `purpose` "home" it sets the user's own place instead: titled "Set my place", with "Use
// my location" to clear the place set before.
//
// Keyboard: Down and Up move the highlight through the hits (the first one is highlighted),
// Enter chooses the highlighted hit, Escape closes; Tab goes between the field, "Cancel" and
// "Use my location", where Enter or Space presses.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: Providers.placesBloc
    // The sheet this screen is shown in (AppRouter.showAppModal gives it).
    property var modal
    // "add": a chosen hit becomes a new card; "home": the user's own place.
    property string purpose: "add"
    readonly property bool settingHome: purpose === "home"
    property bool closing: false
    // The hit Enter chooses.
    property int highlighted: 0
    // Enter came before the hits of the text typed: the first of them is chosen on arrival.
    property bool chooseWhenReady: false
    readonly property alias controller: controller
    readonly property alias field: input.field
    readonly property alias cancelButton: cancel
    readonly property alias hits: hitRepeater
    // The hits shown; replaced only when they change, so their items live on through the
    // controller's other changes.
    property var hitList: []
    readonly property bool resultsShown: !controller.hasError && !controller.isLoading
                                         && hitList.length > 0

    signal closed

    function close() {
        if (closing)
            return;
        closing = true;
        if (modal)
            modal.close(undefined);
        closed();
    }
    function choose(index) {
        if (closing || index < 0 || index >= hitList.length)
            return;
        root.close();
        controller.select(index);
    }
    // Enter in the field: the highlighted hit, or, while the text typed is still being
    // searched, the first of its hits once they are in.
    function enter(event) {
        if (event.isAutoRepeat || closing)
            return;
        if (controller.searchPending())
            chooseWhenReady = controller.query !== "";
        else if (resultsShown)
            choose(highlighted);
    }
    function highlight(index) {
        if (!resultsShown)
            return;
        highlighted = Math.max(0, Math.min(hitList.length - 1, index));
        const item = hitRepeater.itemAt(highlighted);
        if (!item)
            return;
        // Keep it in view.
        if (item.y < results.contentY)
            results.contentY = item.y;
        else if (item.y + item.height > results.contentY + results.height)
            results.contentY = item.y + item.height - results.height;
    }

    implicitWidth: 360
    implicitHeight: 640

    Accessible.role: Accessible.Dialog
    Accessible.name: settingHome ? qsTranslate("AppLocalizations", "Set my place")
                                 : qsTranslate("AppLocalizations", "Search")

    SearchLocationsController {
        id: controller
        placesBloc: root.placesBloc
        purpose: root.purpose
        // New hits: the first one is the one Enter chooses again.
        onChanged: {
            const list = controller.results;
            if (JSON.stringify(list) !== JSON.stringify(root.hitList)) {
                root.hitList = list;
                root.highlighted = 0;
                results.contentY = 0;
            }
            // (Read from the controller: bindings on this same signal may not have caught up.)
            if (root.chooseWhenReady && !controller.searchPending()) {
                root.chooseWhenReady = false;
                if (!controller.hasError && root.hitList.length > 0 && controller.query !== "")
                    root.choose(0);
            }
        }
    }

    Component.onCompleted: input.field.forceActiveFocus()

    // The sheet's title; only when setting one's own place.
    TitleText {
        id: title
        objectName: "searchTitle"
        visible: root.settingHome
        x: 8
        y: 10
        width: parent.width - 16
        height: visible ? implicitHeight : 0
        theme: root.theme
        text: qsTranslate("AppLocalizations", "Set my place")
        elide: Text.ElideRight
        maximumLineCount: 1
        Accessible.role: Accessible.Heading
        Accessible.name: text
        Accessible.ignored: !visible
    }

    Row {
        id: bar
        x: 8
        y: title.visible ? title.y + title.height + 8 : 10
        width: parent.width - 16
        spacing: 10
        enabled: !root.closing

        AppInput {
            id: input
            objectName: "searchField"
            width: bar.width - cancel.width - bar.spacing
            theme: root.theme
            hint: qsTranslate("AppLocalizations", "Search")
            field.Accessible.name: hint
            field.Accessible.description: root.resultsShown
                                          ? root.hitList[root.highlighted].title : ""
            field.onTextChanged: controller.input(field.text)
            field.onCursorPositionChanged: controller.input(field.text)
            field.onSelectionStartChanged: controller.input(field.text)
            field.onSelectionEndChanged: controller.input(field.text)
            field.Keys.onEscapePressed: root.close()
            field.Keys.onDownPressed: root.highlight(root.highlighted + 1)
            field.Keys.onUpPressed: root.highlight(root.highlighted - 1)
            field.Keys.onReturnPressed: event => root.enter(event)
            field.Keys.onEnterPressed: event => root.enter(event)
            // Tab stays in the sheet: the field and "Cancel".
            field.KeyNavigation.tab: cancel
            field.KeyNavigation.backtab: root.settingHome ? useLocation : cancel
        }
        AppButton {
            id: cancel
            objectName: "cancel"
            theme: root.theme
            size: "small"
            kind: "secondary"
            text: qsTranslate("AppLocalizations", "Cancel")
            anchors.verticalCenter: input.verticalCenter
            textColor: root.theme.foreground
            activeFocusOnTab: true
            KeyNavigation.tab: root.settingHome ? useLocation : input.field
            KeyNavigation.backtab: input.field
            Keys.onEscapePressed: root.close()
            onTap: root.close()
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: tap()
        }
    }

    // Back to the device's place (or the system zone's city): clears the place set before.
    AppButton {
        id: useLocation
        objectName: "useMyLocation"
        x: 8
        y: bar.y + bar.height + 8
        visible: root.settingHome
        enabled: !root.closing
        theme: root.theme
        size: "small"
        kind: "rounded"
        color: Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b, 0.1)
        textColor: root.theme.foreground
        text: qsTranslate("AppLocalizations", "Use my location")
        activeFocusOnTab: visible
        KeyNavigation.tab: input.field
        KeyNavigation.backtab: cancel
        Keys.onEscapePressed: root.close()
        onTap: {
            if (root.closing)
                return;
            if (root.placesBloc)
                root.placesBloc.useDeviceLocation();
            root.close();
        }
        Accessible.role: Accessible.Button
        Accessible.name: text
        Accessible.ignored: !visible
        Accessible.onPressAction: tap()
    }

    Item {
        id: body
        anchors.top: useLocation.visible ? useLocation.bottom : bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        enabled: !root.closing

        RegularText {
            objectName: "searchError"
            visible: controller.hasError
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            theme: root.theme
            // The service's own words are English and technical: the log and readers get them.
            text: qsTranslate("AppLocalizations",
                              "Places could not be searched. Check the connection and try again.")
            color: root.theme.danger
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            Accessible.description: controller.errorMessage
            Accessible.ignored: !visible
        }

        Column {
            objectName: "searchLoading"
            visible: !controller.hasError && controller.isLoading
            width: parent.width
            Repeater {
                model: 15
                Item {
                    width: body.width
                    height: 76
                    Skeleton {
                        x: 8
                        y: 8
                        width: parent.width - 16
                        height: 60
                        theme: root.theme
                    }
                }
            }
        }

        RegularText {
            objectName: "noResults"
            visible: !controller.hasError && !controller.isLoading
                     && controller.results.length === 0 && controller.query !== ""
            anchors.centerIn: parent
            theme: root.theme
            text: qsTranslate("AppLocalizations", "No results")
            Accessible.role: Accessible.StaticText
            Accessible.name: text
            Accessible.ignored: !visible
        }

        Flickable {
            id: results
            objectName: "searchResults"
            visible: root.resultsShown
            anchors.fill: parent
            contentHeight: hits.height
            boundsBehavior: Flickable.StopAtBounds
            // Thin and not draggable: it stays in the hits' right padding.
            ScrollBar.vertical: ScrollBar {
                interactive: false
                Accessible.ignored: !visible
            }

            Column {
                id: hits
                width: parent.width
                Repeater {
                    id: hitRepeater
                    model: root.hitList
                    SearchItem {
                        required property var modelData
                        required property int index
                        width: hits.width
                        theme: root.theme
                        title: modelData.title
                        subtitle: modelData.subtitle
                        highlighted: index === root.highlighted
                        onTap: root.choose(index)
                    }
                }
            }
        }
    }

    // While the sheet slides away nothing under the pointer here takes a click.
    MouseArea {
        anchors.fill: parent
        z: 1000
        enabled: root.closing
        acceptedButtons: Qt.AllButtons
        hoverEnabled: enabled
        onWheel: wheel => wheel.accepted = true
    }
}
