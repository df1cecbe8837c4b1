import QtQuick
import Hourlune

// "Tomorrow" or "Yesterday" when the date in `zone` at `time` is not the user's own (the dial's
// shifted time counts); further away the short day of the week there. Empty and hidden on the
// same date.
SmallText {
    id: root

    property string zone
    property date time

    readonly property int delta: zone !== "" ? Offsets.dayDelta(zone, time) : 0
    readonly property var weekdays: [
        "",
        qsTranslate("AppLocalizations", "Mon"), qsTranslate("AppLocalizations", "Tue"),
        qsTranslate("AppLocalizations", "Wed"), qsTranslate("AppLocalizations", "Thu"),
        qsTranslate("AppLocalizations", "Fri"), qsTranslate("AppLocalizations", "Sat"),
        qsTranslate("AppLocalizations", "Sun")
    ]

    objectName: "dayWord"
    visible: text !== ""
    text: delta === 0 ? ""
        : delta === 1 ? qsTranslate("AppLocalizations", "Tomorrow")
        : delta === -1 ? qsTranslate("AppLocalizations", "Yesterday")
        : weekdays[Offsets.weekday(zone, time)] || ""
    font.weight: Font.DemiBold
    // Spoken with the card it belongs to.
    Accessible.ignored: true
}
