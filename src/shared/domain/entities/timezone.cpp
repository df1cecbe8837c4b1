#include "shared/domain/entities/timezone.h"

#include "shared/errors/failure.h"

#include <QDateTime>
#include <QHash>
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
    QTimeZone zone(name.toUtf8());
    if (zone.isValid())
        return zone;
    const auto alias = zoneAliases().constFind(name);
    if (alias != zoneAliases().constEnd())
        return QTimeZone(alias->toUtf8());
    return {};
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
