import QtQuick
import Hourlune

// The root navigator's overlay: pushed full-screen pages and modal sheets above the main screen.
// The top one takes the keyboard focus; Escape closes it. Only the top one takes input: one
// below it or one that is closing (sliding away) takes neither clicks nor keys, so the rest of
// a double click that closed a sheet goes nowhere. When the last one closes, the keyboard focus
// goes back to the item that held it when the first one opened (the root keeps the screens
// below out of the Tab chain meanwhile, so the focus stays inside the top one).
Item {
    id: navigator

    readonly property int depth: entries.length
    property var entries: []
    // Slide times; tests shorten them.
    property int pageDuration: 300
    property int sheetDuration: 350

    function _make(component, properties, parentItem) {
        // A Component, or the URL of a QML file.
        let made = component;
        if (!component || typeof component.createObject !== "function")
            made = Qt.createComponent(component);
        if (!made || made.status === Component.Error) {
            console.warn("Navigator: cannot make", component, made ? made.errorString() : "");
            return null;
        }
        return made.createObject(parentItem, properties);
    }

    // Where the keyboard focus goes back to when the last page or sheet closes.
    property Item returnFocus: null

    function _isTop(entry) {
        return entries.length > 0 && entries[entries.length - 1] === entry;
    }

    function _add(entry, name, properties) {
        if (entries.length === 0)
            returnFocus = Window.activeFocusItem;
        entries = entries.concat([entry]);
        NavigationLog.opened(name, properties);
        entry.forceActiveFocus();
    }

    function _remove(entry) {
        const rest = entries.filter(e => e !== entry);
        if (rest.length === entries.length)
            return;
        const hadFocus = entry.activeFocus;
        entries = rest;
        if (rest.length > 0) {
            rest[rest.length - 1].forceActiveFocus();
            return;
        }
        const back = returnFocus;
        returnFocus = null;
        if (!hadFocus && Window.activeFocusItem !== null)
            return;
        if (back && back.visible && back.enabled)
            back.forceActiveFocus();
        else
            focusLeft();
    }

    // The last page or sheet closed and its opener is gone: the root takes the focus back.
    signal focusLeft

    function push(component, properties, name) {
        const page = pageComponent.createObject(navigator, { name: name, routeArguments: properties });
        const content = _make(component, properties, page.body);
        if (!content) {
            page.destroy();
            return null;
        }
        page.content = content;
        _add(page, name, properties);
        page.open();
        return content;
    }

    function showModal(component, properties, name) {
        const sheet = sheetComponent.createObject(navigator, { name: name, routeArguments: properties });
        const content = _make(component, properties, sheet.body);
        if (!content) {
            sheet.destroy();
            return null;
        }
        if ("modal" in content)
            content.modal = sheet;
        sheet.content = content;
        _add(sheet, name, properties);
        sheet.open();
        return sheet;
    }

    function pop(value) {
        if (entries.length === 0)
            return false;
        entries[entries.length - 1].close(value);
        return true;
    }

    Component {
        id: pageComponent

        // A full-screen page: slides in from the right, back out to the right.
        FocusScope {
            id: page

            property string name
            property var routeArguments
            property Item content
            property bool closing: false
            readonly property alias body: body

            function open() {
                x = navigator.width;
                slideIn.start();
            }
            function close(value) {
                if (closing)
                    return;
                closing = true;
                navigator._remove(page);
                NavigationLog.closed(name, routeArguments);
                slideOut.start();
            }

            width: navigator.width
            height: navigator.height
            Keys.onEscapePressed: event => {
                if (navigator._isTop(page))
                    close(undefined);
            }

            // Takes every click: nothing below a page is reachable.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.AllButtons
                hoverEnabled: true
                onWheel: wheel => wheel.accepted = true
            }
            Rectangle {
                anchors.fill: parent
                color: AppTheme.background
            }
            Item {
                id: body
                objectName: "pageBody"
                anchors.fill: parent
                enabled: !page.closing && navigator._isTop(page)
                onChildrenChanged: {
                    for (let i = 0; i < children.length; ++i)
                        children[i].anchors.fill = body;
                }
            }
            // Over everything while the page slides in or is closing: swallows pointer input, such
            // as the second click of a double click that opened it.
            MouseArea {
                objectName: "inputBlocker"
                anchors.fill: parent
                z: 100
                enabled: slideIn.running || page.closing
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }
            NumberAnimation on x {
                id: slideIn
                running: false
                to: 0
                duration: navigator.pageDuration
                easing.type: Easing.OutCubic
            }
            SequentialAnimation {
                id: slideOut
                NumberAnimation {
                    target: page
                    property: "x"
                    to: navigator.width
                    duration: navigator.pageDuration
                    easing.type: Easing.InCubic
                }
                ScriptAction { script: page.destroy() }
            }
        }
    }

    Component {
        id: sheetComponent

        // A modal sheet: a dimmed barrier and a panel with rounded top corners sliding up.
        FocusScope {
            id: sheet

            property string name
            property var routeArguments
            property Item content
            property bool closing: false
            property var result
            readonly property alias body: body
            readonly property real topGap: 10

            signal completed(var value)

            function open() {
                panel.y = sheet.height;
                barrier.opacity = 0;
                slideUp.start();
            }
            function close(value) {
                if (closing)
                    return;
                closing = true;
                result = value;
                navigator._remove(sheet);
                NavigationLog.closed(name, routeArguments);
                slideDown.start();
            }

            width: navigator.width
            height: navigator.height
            Keys.onEscapePressed: event => {
                if (navigator._isTop(sheet))
                    close(undefined);
            }

            Rectangle {
                id: barrier
                anchors.fill: parent
                color: Qt.rgba(0, 0, 0, 0.35)
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onClicked: {
                        if (navigator._isTop(sheet))
                            sheet.close(undefined);
                    }
                    onWheel: wheel => wheel.accepted = true
                    Accessible.role: Accessible.Button
                    Accessible.name: qsTranslate("AppLocalizations", "Close")
                    Accessible.ignored: sheet.closing
                    Accessible.onPressAction: {
                        if (navigator._isTop(sheet))
                            sheet.close(undefined);
                    }
                }
            }
            Item {
                id: panel
                x: 0
                width: parent.width
                height: parent.height - sheet.topGap
                clip: true

                // Takes the clicks on the panel so that they do not reach the barrier.
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onPressed: {
                        if (!sheet.closing && navigator._isTop(sheet))
                            sheet.forceActiveFocus();
                    }
                    onWheel: wheel => wheel.accepted = true
                }
                Rectangle {
                    anchors.fill: parent
                    anchors.bottomMargin: -radius
                    radius: 12
                    color: AppTheme.background
                }
                Item {
                    id: body
                    objectName: "sheetBody"
                    anchors.fill: parent
                    enabled: !sheet.closing && navigator._isTop(sheet)
                    onChildrenChanged: {
                        for (let i = 0; i < children.length; ++i)
                            children[i].anchors.fill = body;
                    }
                }
            }
            // Over everything while the sheet slides up or is closing: swallows pointer input, such
            // as the second click of a double click that opened it.
            MouseArea {
                objectName: "inputBlocker"
                anchors.fill: parent
                z: 100
                enabled: slideUp.running || sheet.closing
                acceptedButtons: Qt.AllButtons
                onWheel: wheel => wheel.accepted = true
            }
            ParallelAnimation {
                id: slideUp
                NumberAnimation {
                    target: panel
                    property: "y"
                    to: sheet.topGap
                    duration: navigator.sheetDuration
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    target: barrier
                    property: "opacity"
                    to: 1
                    duration: navigator.sheetDuration
                }
            }
            SequentialAnimation {
                id: slideDown
                ParallelAnimation {
                    NumberAnimation {
                        target: panel
                        property: "y"
                        to: sheet.height
                        duration: navigator.sheetDuration
                        easing.type: Easing.InCubic
                    }
                    NumberAnimation {
                        target: barrier
                        property: "opacity"
                        to: 0
                        duration: navigator.sheetDuration
                    }
                }
                ScriptAction {
                    script: {
                        sheet.completed(sheet.result);
                        sheet.destroy();
                    }
                }
            }
        }
    }
}
