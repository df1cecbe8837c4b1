import QtQuick
import Hourlune

// The coming change of a zone's clocks within a week, in the words of the cards and the header
// ("Clocks go back 1 h on Sun"; "" when none).
QtObject {
    property string zone: ""
    property date time
    // {minutes, daysAhead, weekday} ({} when none). The zone's next transition is kept in C++;
    // this asks once per clock tick.
    readonly property var change: zone !== "" ? Offsets.clockChange(zone, time) : ({})
    readonly property string text: {
        const c = change;
        if (!c || !c.minutes)
            return "";
        const m = Math.abs(c.minutes);
        const amount = m % 60 === 0 ? qsTranslate("AppLocalizations", "%1 h").arg(m / 60)
                     : m < 60 ? qsTranslate("AppLocalizations", "%1 min").arg(m)
                     : qsTranslate("AppLocalizations", "%1 h %2 min").arg(Math.floor(m / 60)).arg(m % 60);
        const days = ["", qsTranslate("AppLocalizations", "on Mon"),
                      qsTranslate("AppLocalizations", "on Tue"),
                      qsTranslate("AppLocalizations", "on Wed"),
                      qsTranslate("AppLocalizations", "on Thu"),
                      qsTranslate("AppLocalizations", "on Fri"),
                      qsTranslate("AppLocalizations", "on Sat"),
                      qsTranslate("AppLocalizations", "on Sun")];
        // A week ahead falls on today's weekday: "on Sun" would name today.
        const nextDays = ["", qsTranslate("AppLocalizations", "next Mon"),
                          qsTranslate("AppLocalizations", "next Tue"),
                          qsTranslate("AppLocalizations", "next Wed"),
                          qsTranslate("AppLocalizations", "next Thu"),
                          qsTranslate("AppLocalizations", "next Fri"),
                          qsTranslate("AppLocalizations", "next Sat"),
                          qsTranslate("AppLocalizations", "next Sun")];
        const when = c.daysAhead === 0 ? qsTranslate("AppLocalizations", "today")
                   : c.daysAhead === 1 ? qsTranslate("AppLocalizations", "tomorrow")
                   : c.daysAhead >= 7 ? nextDays[c.weekday] || ""
                   : days[c.weekday] || "";
        return (c.minutes > 0 ? qsTranslate("AppLocalizations", "Clocks go forward %1 %2")
                              : qsTranslate("AppLocalizations", "Clocks go back %1 %2"))
            .arg(amount).arg(when);
    }
}
