#include "shared/domain/entities/timezone.h"

#include "shared/errors/failure.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QMutex>
#include <QSet>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace hourlune {

namespace {

// Backward links of the tz database that Qt may not resolve by itself on every system.
const QHash<QString, QString> &zoneAliases() {
    static const QHash<QString, QString> aliases{
        {QStringLiteral("Asia/Saigon"), QStringLiteral("Asia/Ho_Chi_Minh")},
        {QStringLiteral("Asia/Calcutta"), QStringLiteral("Asia/Kolkata")},
        {QStringLiteral("Asia/Katmandu"), QStringLiteral("Asia/Kathmandu")},
        {QStringLiteral("Asia/Rangoon"), QStringLiteral("Asia/Yangon")},
        {QStringLiteral("Europe/Kiev"), QStringLiteral("Europe/Kyiv")},
        {QStringLiteral("America/Godthab"), QStringLiteral("America/Nuuk")},
        {QStringLiteral("Atlantic/Faeroe"), QStringLiteral("Atlantic/Faroe")},
        {QStringLiteral("Pacific/Ponape"), QStringLiteral("Pacific/Pohnpei")},
        {QStringLiteral("Pacific/Truk"), QStringLiteral("Pacific/Chuuk")},
        {QStringLiteral("America/Buenos_Aires"), QStringLiteral("America/Argentina/Buenos_Aires")},
        {QStringLiteral("America/Indianapolis"), QStringLiteral("America/Indiana/Indianapolis")},
        {QStringLiteral("Asia/Ulan_Bator"), QStringLiteral("Asia/Ulaanbaatar")},
        {QStringLiteral("Asia/Thimbu"), QStringLiteral("Asia/Thimphu")},
        {QStringLiteral("Asia/Dacca"), QStringLiteral("Asia/Dhaka")},
    };
    return aliases;
}

Q_LOGGING_CATEGORY(lcTimezone, "hourlune.timezone")

// The shape of an IANA id: letters, digits and `/ _ + -`, in segments that are not empty and
// do not start with `-`. Nothing else reaches the zone database, which takes an id as a file
// path ("../../dev/stdin") or as a POSIX rule ("ABC-99" is 99 hours off UTC).
bool isZoneIdShape(const QString &id) {
    if (id.isEmpty() || id.size() > 64)
        return false;
    for (const QString &segment : id.split(QLatin1Char('/'))) {
        if (segment.isEmpty() || segment.startsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : segment) {
            const char16_t u = c.unicode();
            const bool allowed = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                                 (u >= '0' && u <= '9') || u == '_' || u == '+' || u == '-';
            if (!allowed)
                return false;
        }
    }
    return true;
}

QString zoneInfoDir() {
    const QString fromEnvironment = qEnvironmentVariable("TZDIR");
    return fromEnvironment.isEmpty() ? QStringLiteral("/usr/share/zoneinfo") : fromEnvironment;
}

// A zone the database names: in Qt's list of ids, or a compiled zone file (TZif) of the tz
// database, which also holds the backward links Qt leaves out of its list. The variants under
// posix/ and right/ are not zone names.
bool isDatabaseZone(const QString &id) {
    static const QSet<QByteArray> listed = [] {
        const QList<QByteArray> ids = QTimeZone::availableTimeZoneIds();
        return QSet<QByteArray>(ids.begin(), ids.end());
    }();
    if (listed.contains(id.toUtf8()))
        return true;
    if (id.startsWith(QLatin1String("posix/")) || id.startsWith(QLatin1String("right/")))
        return false;
    const QFileInfo info(zoneInfoDir() + QLatin1Char('/') + id);
    if (!info.isFile())
        return false;
    QFile file(info.filePath());
    return file.open(QIODevice::ReadOnly) && file.read(4) == "TZif";
}

QTimeZone &localZoneSlot() {
    static QTimeZone zone = QTimeZone::utc();
    return zone;
}

QString pad2(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

Timezone Timezone::fromMap(const nlohmann::ordered_json &map) {
    if (!map.is_object())
        throw Failure(QStringLiteral("Timezone: expected an object"));
    const auto it = map.find("location");
    if (it == map.end() || !it->is_string())
        throw Failure(QStringLiteral("Timezone: \"location\" is missing or not text"));
    return Timezone(QString::fromStdString(it->get<std::string>()));
}

nlohmann::ordered_json Timezone::toMap() const {
    return nlohmann::ordered_json{{"location", m_location.toStdString()}};
}

std::chrono::milliseconds Timezone::offset() const {
    return offsetAt(QDateTime::currentDateTimeUtc());
}

std::chrono::milliseconds Timezone::offsetAt(const QDateTime &instant) const {
    const QTimeZone zone = resolveTimeZone(m_location);
    if (!zone.isValid())
        return kFallbackOffset;
    return std::chrono::seconds(zone.offsetFromUtc(instant));
}

QTimeZone resolveTimeZone(const QString &name) {
    if (name.isEmpty())
        return {};
    static QMutex mutex;
    static QHash<QString, QTimeZone> known;
    QMutexLocker lock(&mutex);
    const auto cached = known.constFind(name);
    if (cached != known.constEnd())
        return *cached;

    QTimeZone zone;
    const auto alias = zoneAliases().constFind(name);
    if (isZoneIdShape(name) && isDatabaseZone(name))
        zone = QTimeZone(name.toUtf8());
    if (!zone.isValid() && alias != zoneAliases().constEnd())
        zone = QTimeZone(alias->toUtf8());
    if (!zone.isValid())
        qCWarning(lcTimezone, "Unknown time zone id \"%s\": shown as UTC",
                  qPrintable(name.left(80)));
    // Ids come from outside (friends, answers); the cache must not grow without bound.
    if (known.size() >= 4096)
        known.clear();
    known.insert(name, zone);
    return zone;
}

QTimeZone localTimeZone() {
    return localZoneSlot();
}

void setLocalTimeZone(const QTimeZone &zone) {
    localZoneSlot() = zone;
}

QCoro::Task<QString> systemLocalZoneName() {
    co_return QString::fromUtf8(QTimeZone::systemTimeZoneId());
}

QCoro::Task<> processTimezones(LocalZoneNameSource source) {
    // Qt reads the system's tz database directly; the aliases resolve through resolveTimeZone.
    auto fetch = source();
    const QString name = co_await std::move(fetch);
    if (name.isEmpty())
        throw Failure(QStringLiteral("The system named no local time zone"));
    const QTimeZone zone = resolveTimeZone(name);
    if (!zone.isValid())
        throw Failure(QStringLiteral("Unknown local time zone: %1").arg(name));
    setLocalTimeZone(zone);
}

namespace DurationFormat {

QString format(std::chrono::milliseconds duration) {
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    const qint64 magnitude = std::llabs(minutes);
    return QStringLiteral("%1%2:%3").arg(minutes < 0 ? QStringLiteral("-") : QStringLiteral("+"),
                                         pad2(magnitude / 60), pad2(magnitude % 60));
}

QString formatUTCOffset(std::chrono::milliseconds duration) {
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    const qint64 magnitude = std::llabs(minutes);
    const QString sign = duration.count() == 0  ? QString()
                         : duration.count() < 0 ? QStringLiteral("-")
                                                : QStringLiteral("+");
    QString text = sign + QString::number(magnitude / 60);
    if (magnitude % 60 > 0)
        text += QLatin1Char(':') + QString::number(magnitude % 60);
    return text;
}

} // namespace DurationFormat

} // namespace hourlune
