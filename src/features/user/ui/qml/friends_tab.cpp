/*
 * Stateless helpers called from QML: UTC offsets and their labels, the clipboard and the log.
 */
#include "friends_tab.h"

#include "features/diagnostics/log.h"
#include "shared/domain/entities/timezone.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hourlune {

double FriendsTab::deviceOffsetSeconds(const QDateTime &moment) {
    // An invalid date stands for now, so utcLabel() works without one.
    const QDateTime at = moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
    return localTimeZone().offsetFromUtc(at);
}

QString FriendsTab::utcLabel(const QDateTime &moment) {
    return utcLabelFor(int(deviceOffsetSeconds(moment)));
}

QString FriendsTab::utcLabelFor(int offsetSeconds) {
    // -12600 s is 210 minutes, giving "UTC -3:30". The sign is read before qAbs() because the
    // whole hours can be 0: -1800 s gives "UTC -0:30".
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    const int minutes = qAbs(offsetSeconds) / 60;
    QString label = QStringLiteral("UTC %1%2").arg(sign).arg(minutes / 60);
    if (minutes % 60 != 0)
        label += QStringLiteral(":%1").arg(minutes % 60, 2, 10, QLatin1Char('0'));
    return label;
}

void FriendsTab::copyToClipboard(const QString &text) {
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void FriendsTab::log(const QString &message) {
    Log::instance().log(message);
}

} // namespace hourlune
