import QtQuick
import Hourlune

// The friends tab as the popover shows it (page insets, a modal sheet), over state containers
// the test hands in, in the default theme's light or dark variant.
Rectangle {
    id: host

    property bool dark: false
    property QtObject authBloc
    property QtObject backendBloc
    property QtObject userBloc
    property QtObject searchUsersBloc
    property QtObject appBloc
    property QtObject settingsBloc
    property int signInTimeout: 5 * 60 * 1000
    property Item sheetContent: null
    // Sheets open now (a second one over the first counts too).
    property int sheetCount: 0
    readonly property alias screen: users
    readonly property QtObject theme: dark ? darkTheme : lightTheme
    // Making the app theme registers the rounded font the text styles use.
    readonly property string fontFamily: AppTheme.fontFamily

    function openSheet(component, properties) {
        const sheet = sheetComponent.createObject(host);
        const props = Object.assign({}, properties || {});
        props.modal = sheet;
        props.width = Qt.binding(() => sheetFrame.width);
        props.height = Qt.binding(() => sheetFrame.height);
        sheet.content = component.createObject(sheetFrame, props);
        sheetContent = sheet.content;
        ++sheetCount;
        return sheet;
    }

    width: 360
    height: 640
    color: theme.background

    QtObject {
        id: lightTheme
        property bool dark: false
        property color primary: "#100F13"
        property color foreground: "#100F13"
        property color background: "#F4EBDF"
        property color danger: "#B10000"
        property color secondary: "#595552"
        property real backgroundOpacity: 0.95
        property real inactiveOpacity: 0.5
        property real radius: 8
        property int duration: 100
    }
    QtObject {
        id: darkTheme
        property bool dark: true
        property color primary: "#F4EBDF"
        property color foreground: "#F4EBDF"
        property color background: "#100F13"
        property color danger: "#FF6868"
        property color secondary: "#9B9794"
        property real backgroundOpacity: 0.95
        property real inactiveOpacity: 0.5
        property real radius: 8
        property int duration: 100
    }

    Component {
        id: sheetComponent
        QtObject {
            property Item content
            signal completed(var value)
            function close(value) {
                if (content)
                    content.destroy();
                content = null;
                host.sheetContent = null;
                --host.sheetCount;
                completed(value);
                destroy();
            }
        }
    }

    UsersScreen {
        id: users
        x: 12
        y: 13
        width: parent.width - 24
        height: parent.height - 13 - 12
        theme: host.theme
        authBloc: host.authBloc
        backendBloc: host.backendBloc
        userBloc: host.userBloc
        searchUsersBloc: host.searchUsersBloc
        appBloc: host.appBloc
        settingsBloc: host.settingsBloc
        signInTimeout: host.signInTimeout
        openModal: host.openSheet
    }

    Rectangle {
        anchors.fill: parent
        visible: host.sheetContent !== null
        color: Qt.rgba(0, 0, 0, 0.3)
    }
    Rectangle {
        id: sheetBox
        visible: host.sheetContent !== null
        anchors.fill: parent
        anchors.topMargin: 40
        radius: 14
        color: host.theme.background
        Item {
            id: sheetFrame
            anchors.fill: parent
        }
    }
}
