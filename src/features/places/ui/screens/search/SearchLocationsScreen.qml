import QtQuick
import QtQuick.Controls
import Hourlune

// Adding a place: a search field with the keyboard focus, "Cancel", and the hits of the app's
// place client. Opened as a modal sheet; choosing a hit closes it at once and the place is added
// when its zone is known.
Item {
    id: root

    property QtObject theme: AppTheme
    property QtObject placesBloc: Providers.placesBloc
    // The sheet this screen is shown in (AppRouter.showAppModal gives it).
    property var modal
    readonly property alias controller: controller
    readonly property alias field: input.field

    signal closed

    function close() {
        if (modal)
            modal.close(undefined);
        closed();
    }
    function choose(index) {
        root.close();
        controller.select(index);
    }

    implicitWidth: 360
    implicitHeight: 640

    Accessible.role: Accessible.Dialog
    Accessible.name: qsTranslate("AppLocalizations", "Search")

    SearchLocationsController {
        id: controller
        placesBloc: root.placesBloc
    }

    Component.onCompleted: input.field.forceActiveFocus()

    Row {
        id: bar
        x: 8
        y: 10
        width: parent.width - 16
        spacing: 10

        AppInput {
            id: input
            objectName: "searchField"
            width: bar.width - cancel.width - bar.spacing
            theme: root.theme
            hint: qsTranslate("AppLocalizations", "Search")
            field.Accessible.name: hint
            field.onTextChanged: controller.input(field.text)
            field.onCursorPositionChanged: controller.input(field.text)
            field.onSelectionStartChanged: controller.input(field.text)
            field.onSelectionEndChanged: controller.input(field.text)
            field.Keys.onEscapePressed: root.close()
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
            onTap: root.close()
            Accessible.role: Accessible.Button
            Accessible.name: text
            Accessible.onPressAction: tap()
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.topMargin: 8
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true

        RegularText {
            objectName: "searchError"
            visible: controller.hasError
            anchors.centerIn: parent
            width: parent.width - 32
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            theme: root.theme
            text: controller.errorMessage
            color: root.theme.danger
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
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
        }

        Flickable {
            objectName: "searchResults"
            visible: !controller.hasError && !controller.isLoading
                     && controller.results.length > 0
            anchors.fill: parent
            contentHeight: hits.height
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            Column {
                id: hits
                width: parent.width
                Repeater {
                    model: controller.results
                    SearchItem {
                        required property var modelData
                        required property int index
                        width: hits.width
                        theme: root.theme
                        title: modelData.title
                        subtitle: modelData.subtitle
                        onTap: root.choose(index)
                    }
                }
            }
        }
    }
}
