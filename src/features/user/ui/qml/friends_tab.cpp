#include "friends_tab.h"

#include "features/diagnostics/log.h"
#include "shared/domain/entities/timezone.h"

#include <QClipboard>
#include <QGuiApplication>

namespace hourlune {

double FriendsTab::deviceOffsetSeconds(const QDateTime &moment) {
    const QDateTime at = moment.isValid() ? moment : QDateTime::currentDateTimeUtc();
    return localTimeZone().offsetFromUtc(at);
}

QString FriendsTab::utcLabel(const QDateTime &moment) {
    return utcLabelFor(int(deviceOffsetSeconds(moment)));
}

QString FriendsTab::utcLabelFor(int offsetSeconds) {
    const QChar sign = offsetSeconds < 0 ? QLatin1Char('-') : QLatin1Char('+');
    return QStringLiteral("UTC %1%2").arg(sign).arg(qAbs(offsetSeconds) / 3600);
}

void FriendsTab::copyToClipboard(const QString &text) {
    if (auto *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

void FriendsTab::log(const QString &message) {
    Log::instance().log(message);
}

} // namespace hourlune
