/*
 * Turns a time zone id into something a person can read. offlineCityOfZone answers from its cache
 * or scans the geonames database for a city in that zone whose name fits the zone's last part,
 * while zoneOnlyPlace builds a place from zoneDisplayName alone. The cache is shared by all
 * threads and guarded by a mutex. Qt's signals macro is lifted around geonames.h because GLib
 * headers use that word as an identifier.
 */
#include "features/places/data/repository/zone_place.h"

#pragma push_macro("signals")
#undef signals
#include <geonames.h>
#pragma pop_macro("signals")

#include "features/places/domain/repository/locations_repository.h"
#include "shared/domain/entities/timezone.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace hourlune {

namespace {

// Lower case without diacritics; anything but letters and digits is one space.
QString folded(const QString &text) {
    // Decomposing splits a letter from its accent, which isMark then drops: "São Paulo" and
    // "Sao_Paulo" both fold to "sao paulo".
    const QString decomposed = text.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.isMark())
            continue;
        out.append(c.isLetterOrNumber() ? c.toLower() : QChar(u' '));
    }
    return out.simplified();
}

// The zone's last part as words: "Buenos_Aires" gives "Buenos Aires".
QString lastPart(const QString &zone) {
    return zone.section(QLatin1Char('/'), -1).replace(QLatin1Char('_'), QLatin1Char(' '));
}

bool isUniversal(const QString &zone) {
    static const QSet<QString> names{
        QStringLiteral("UTC"),       QStringLiteral("UCT"),       QStringLiteral("GMT"),
        QStringLiteral("GMT0"),      QStringLiteral("GMT+0"),     QStringLiteral("GMT-0"),
        QStringLiteral("Greenwich"), QStringLiteral("Universal"), QStringLiteral("Zulu")};
    // "Etc/UTC" and "UTC" are treated alike, while "Etc/GMT+5" is not in the set and gets an
    // offset name instead.
    const QString name = zone.startsWith(QLatin1String("Etc/")) ? zone.mid(4) : zone;
    return names.contains(name);
}

std::optional<ZoneCity> findCity(const QString &zone) {
    // Empty for a zone that ends in a slash; the scan is skipped then, as there is no name to look
    // for.
    const QString wanted = folded(lastPart(zone));
    if (wanted.isEmpty())
        return std::nullopt;
    const QByteArray zoneId = zone.toUtf8();
    std::optional<ZoneCity> prefixMatch;
    const int count = geonames_get_n_cities();
    // Cities come most populous first: the first match is the one meant.
    for (int i = 0; i < count; ++i) {
        GeonamesCity *raw = geonames_get_city(i);
        if (!raw)
            continue;
        std::optional<ZoneCity> found;
        bool exact = false;
        // The record itself: the getters translate into the language the process began with.
        if (g_variant_is_of_type(raw, G_VARIANT_TYPE("(sssssssudd)"))) {
            // The &s pointers borrow from the record, so the texts are copied into QStrings before
            // it is freed below.
            const gchar *id, *name, *stateCode, *state, *code, *country, *tz;
            guint population = 0;
            double latitude = 0, longitude = 0;
            g_variant_get(raw, "(&s&s&s&s&s&s&sudd)", &id, &name, &stateCode, &state, &code,
                          &country, &tz, &population, &latitude, &longitude);
            if (zoneId == tz) {
                const QString cityName = QString::fromUtf8(name);
                const QString key = folded(cityName);
                exact = key == wanted;
                // For "Asia/Ho_Chi_Minh" the key "ho chi minh city" starts with "ho chi minh " and
                // is kept as a prefix match. The added space demands a whole word, so "york" would
                // not match "yorkton". Only the first prefix match counts.
                if (exact || (!prefixMatch && key.startsWith(wanted + QLatin1Char(' '))))
                    found = ZoneCity{cityName,
                                     QString::fromUtf8(state),
                                     QString::fromUtf8(country),
                                     zone,
                                     latitude,
                                     longitude};
            }
        }
        geonames_city_free(raw);
        // An exact name ends the scan at once; after a prefix match the scan goes on, since a less
        // populous city may still match exactly.
        if (exact)
            return found;
        if (found)
            prefixMatch = found;
    }
    return prefixMatch;
}

} // namespace

std::optional<ZoneCity> offlineCityOfZone(const QString &zone) {
    static QMutex mutex;
    static QHash<QString, std::optional<ZoneCity>> known;
    {
        QMutexLocker lock(&mutex);
        const auto it = known.constFind(zone);
        if (it != known.constEnd())
            return *it;
    }
    // The scan runs without the lock, so cached answers stay available to other threads. Two
    // threads may scan the same zone; the later insert replaces an equal answer. A result of none
    // is cached too.
    std::optional<ZoneCity> city = isUniversal(zone) ? std::nullopt : findCity(zone);
    QMutexLocker lock(&mutex);
    // Only the system's zones come here, but a cache must not grow without bound.
    if (known.size() >= 256)
        known.clear();
    known.insert(zone, city);
    return city;
}

QString zoneDisplayName(const QString &zone) {
    // Comes before the GMT branch so that "Etc/GMT+0" reads plain "UTC", without an offset.
    if (isUniversal(zone))
        return QStringLiteral("UTC");
    if (zone.startsWith(QLatin1String("Etc/GMT")) || zone.startsWith(QLatin1String("GMT"))) {
        // The POSIX sign is the other way round: take the zone's real offset.
        const QTimeZone tz = resolveTimeZone(zone);
        if (tz.isValid())
            return QStringLiteral("UTC") + DurationFormat::formatUTCOffset(std::chrono::seconds(
                                               tz.offsetFromUtc(QDateTime::currentDateTimeUtc())));
    }
    // A GMT zone that does not resolve also ends up here and shows its last part.
    const QString name = lastPart(zone).trimmed();
    return name.isEmpty() ? QStringLiteral("UTC") : name;
}

Place zoneOnlyPlace(const QString &zone) {
    // The id is built from the zone alone, so the same zone gives the same id each time.
    return Place(QStringLiteral("zone") + QLatin1String(kIdSeparator) + zone, zoneDisplayName(zone),
                 std::nullopt, Timezone(zone), std::nullopt);
}

} // namespace hourlune
