import QtQuick
import QtQuick.Controls
import Hourlune

// The in-app log: every entry of the run with its time, level and text; a tap on an entry shows
// its details. "Copy all" puts the whole log on the clipboard as plain text for a bug report.
Item {
    id: viewer

    readonly property alias model: logModel
    readonly property alias list: list
    property int copiedCount: -1

    function copyAll() {
        Clipboard.setText(logModel.allText());
        copiedCount = logModel.count;
        copiedNotice.restart();
    }

    function levelColor(level) {
        if (level === "error" || level === "critical")
            return AppTheme.danger;
        // Warnings in the accent: a fixed amber would not read on the light themes.
        if (level === "warning")
            return AppTheme.primary;
        return AppTheme.secondary;
    }


    Timer {
        id: copiedNotice
        interval: 1500
        onTriggered: viewer.copiedCount = -1
    }

    Item {
        id: bar
        width: parent.width
        height: 48

        Tappable {
            id: back
            objectName: "logBackButton"
            x: 4
            width: 40
            height: 40
            anchors.verticalCenter: parent.verticalCenter
            Accessible.role: Accessible.Button
            Accessible.name: qsTranslate("AppLocalizations", "Back")
            Accessible.onPressAction: AppRouter.pop()
            onTap: AppRouter.pop()

            SvgIcon {
                anchors.centerIn: parent
                width: 24
                height: 24
                source: "qrc:/Hourlune/icons/chevron_left.svg"
                color: AppTheme.primary
                opacity: back.isPressed ? 0.6 : 1
            }
        }
        TitleText {
            anchors.left: back.right
            anchors.leftMargin: 4
            anchors.right: copy.left
            anchors.verticalCenter: parent.verticalCenter
            elide: Text.ElideRight
            font.pixelSize: Typography.regularText.pixelSize + 4
            text: qsTranslate("AppLocalizations", "Logs")
        }
        Tappable {
            id: copy
            objectName: "copyAllButton"
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: copyLabel.implicitWidth + 16
            height: 32
            Accessible.role: Accessible.Button
            Accessible.name: qsTranslate("AppLocalizations", "Copy all")
            Accessible.onPressAction: viewer.copyAll()
            onTap: viewer.copyAll()

            RegularText {
                id: copyLabel
                anchors.centerIn: parent
                color: AppTheme.primary
                opacity: copy.isPressed ? 0.6 : 1
                text: viewer.copiedCount >= 0 ? qsTranslate("AppLocalizations", "Copied")
                                              : qsTranslate("AppLocalizations", "Copy all")
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Qt.rgba(AppTheme.foreground.r, AppTheme.foreground.g, AppTheme.foreground.b,
                           0.1)
        }
    }

    ListView {
        id: list
        objectName: "logList"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        clip: true
        model: LogModel {
            id: logModel
        }
        // Newest entries are where the reader looks first: at the end, scrolled to.
        Component.onCompleted: positionViewAtEnd()
        onCountChanged: if (atYEnd || count < 2) Qt.callLater(positionViewAtEnd)
        Accessible.role: Accessible.List
        Accessible.name: qsTranslate("AppLocalizations", "Logs")

        ScrollBar.vertical: AppScrollBar {}

        delegate: Item {
            id: row

            required property int index
            required property string timeText
            required property string level
            required property string message
            required property string errorText
            required property string stack
            required property string details
            readonly property string more: [errorText, details, stack]
                .filter(t => t !== "" && t !== message).join("\n")
            property bool expanded: false

            width: ListView.view.width
            height: column.implicitHeight + 12
            Accessible.role: Accessible.ListItem
            Accessible.name: timeText + " " + level + " " + message
            Accessible.onPressAction: if (more !== "") expanded = !expanded

            Tappable {
                anchors.fill: parent
                enabled: row.more !== ""
                onTap: row.expanded = !row.expanded
            }
            Column {
                id: column
                x: 12
                y: 6
                width: parent.width - 24
                spacing: 2

                Row {
                    spacing: 8
                    SmallText {
                        text: row.timeText
                        color: AppTheme.secondary
                    }
                    SmallText {
                        text: row.level.toUpperCase()
                        color: viewer.levelColor(row.level)
                        font.bold: true
                    }
                    SmallText {
                        visible: row.more !== ""
                        text: row.expanded ? "▾" : "▸"
                        color: AppTheme.primary
                    }
                }
                SmallText {
                    width: parent.width
                    text: row.message
                    wrapMode: Text.Wrap
                    maximumLineCount: row.expanded ? 1000 : 3
                    elide: Text.ElideRight
                }
                SmallText {
                    visible: row.expanded
                    width: parent.width
                    text: row.more
                    wrapMode: Text.WrapAnywhere
                    font.family: "monospace"
                    color: AppTheme.secondary
                }
            }
            Rectangle {
                anchors.bottom: parent.bottom
                x: 12
                width: parent.width - 12
                height: 1
                color: Qt.rgba(AppTheme.foreground.r, AppTheme.foreground.g, AppTheme.foreground.b,
                               0.08)
            }
        }

        RegularText {
            anchors.centerIn: parent
            visible: list.count === 0
            text: qsTranslate("AppLocalizations", "No entries")
            color: AppTheme.secondary
        }
    }
}
