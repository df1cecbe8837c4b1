/*
 * Turns an upcoming clock change into at most one notification per stored key. The caller passes
 * the present moment to `check`, which asks ClockChange for the next change, keeps it only when it
 * falls on the zone's tomorrow, and compares its key with the last one announced. `nextCheck`
 * tells the caller when asking again can bring a new answer. The last key lives in `m_announced`
 * and, when there is a store, in the settings too.
 */
#include "features/places/domain/time/clock_change_notice.h"

#include "features/places/data/device/desktop_notifications.h"
#include "features/places/domain/time/clock_change.h"
#include "shared/domain/entities/timezone.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTimeZone>

namespace hourlune {

ClockChangeNotice::ClockChangeNotice(std::shared_ptr<DesktopNotifications> notifications,
                                     std::shared_ptr<QSettings> store,
                                     std::function<QString(QTime)> formatTime)
    : m_notifications(std::move(notifications))
    , m_store(std::move(store))
    , m_formatTime(std::move(formatTime)) {
    // Replaced here when empty, so `check` can call it without testing; calling an empty
    // std::function would throw.
    if (!m_formatTime)
        m_formatTime = [](QTime time) { return time.toString(QStringLiteral("HH:mm")); };
    if (m_store)
        m_announced = m_store->value(QLatin1String(kStoreKey)).toString();
}

QString ClockChangeNotice::summary() {
    return QCoreApplication::translate("AppLocalizations", "Clocks change tomorrow");
}

QString ClockChangeNotice::body(const QString &name, int minutes, const QString &wallTime) {
    // The sign only picks the wording below; the amount is split from the absolute value: 60 gives
    // "1 h", 30 gives "30 min", 90 gives "1 h 30 min".
    const int m = std::abs(minutes);
    const QString amount =
        m % 60 == 0 ? QCoreApplication::translate("AppLocalizations", "%1 h").arg(m / 60)
        : m < 60    ? QCoreApplication::translate("AppLocalizations", "%1 min").arg(m)
                    : QCoreApplication::translate("AppLocalizations", "%1 h %2 min")
                       .arg(m / 60)
                       .arg(m % 60);
    const QString text =
        minutes > 0 ? QCoreApplication::translate("AppLocalizations",
                                                  "%1: clocks go forward %2 at %3 tomorrow")
                    : QCoreApplication::translate("AppLocalizations",
                                                  "%1: clocks go back %2 at %3 tomorrow");
    // The three texts go in with one call, so a "%2" inside a name stays as it is instead of being
    // filled with the amount.
    return text.arg(name, amount, wallTime);
}

QDateTime ClockChangeNotice::nextCheck(const QString &zone, const QDateTime &now) {
    const QString id = zone.isEmpty() ? QString::fromUtf8(localTimeZone().id()) : zone;
    const QTimeZone tz(id.toUtf8());
    const QDateTime fallback = now.addSecs(3600);
    if (!tz.isValid() || !now.isValid())
        return fallback;
    // Where the clocks skip midnight, the day starts at the first moment after the gap.
    const QDate tomorrow = now.toTimeZone(tz).date().addDays(1);
    QDateTime midnight(tomorrow, QTime(0, 0), tz);
    // Tries 01:00, 02:00 and 03:00 in turn until one exists and still lies on tomorrow's date.
    for (int hour = 1; hour < 4 && (!midnight.isValid() || midnight.date() != tomorrow); ++hour)
        midnight = QDateTime(tomorrow, QTime(hour, 0), tz);
    if (!midnight.isValid() || midnight <= now)
        return fallback;
    return midnight.addSecs(1);
}

void ClockChangeNotice::check(const QString &zone, const QString &name, const QDateTime &now,
                              bool enabled) {
    if (!enabled || !m_notifications || !now.isValid())
        return;
    const QString id = zone.isEmpty() ? QString::fromUtf8(localTimeZone().id()) : zone;
    // Wider than a day, because a change tomorrow can be further off: at 00:30 today, 03:00
    // tomorrow is 26.5 hours ahead. `daysAhead` then narrows it to tomorrow's date.
    const auto change = ClockChange::next(id, now, std::chrono::hours(48));
    if (!change || change->daysAhead != 1)
        return;
    // The zone is part of the key, so a change at the same instant in another zone is announced
    // separately.
    const QString key = id + u'@' + change->at.toUTC().toString(Qt::ISODate);
    if (key == m_announced)
        return;
    m_announced = key;
    if (m_store)
        m_store->setValue(QLatin1String(kStoreKey), key);

    // The wall-clock time at which the clocks move, as read before they do.
    const QTimeZone tz(id.toUtf8());
    // The offset one second before the change is the old one. Berlin in autumn: the change comes
    // at 01:00 UTC, the old offset is 7200 s, so the wall time is 03:00.
    const int before = tz.isValid() ? tz.offsetFromUtc(change->at.addSecs(-1)) : 0;
    const QTime wall = change->at.toUTC().addSecs(before).time();
    QString shownName = name.simplified();
    // With no name given, the last part of the zone id serves: "America/New_York" becomes "New
    // York".
    if (shownName.isEmpty())
        shownName = id.section(u'/', -1).replace(u'_', u' ');
    m_notifications->notify(summary(), body(shownName, change->minutes, m_formatTime(wall)));
}

} // namespace hourlune
