#include "features/places/data/repository/geonames_index.h"

#include "features/places/data/repository/geonames_catalog.h"

#pragma push_macro("signals")
#undef signals
#include <geonames.h>
#pragma pop_macro("signals")

#include <QHash>
#include <QLocale>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <numbers>

namespace hourlune {

namespace {

constexpr double kEarthRadiusKm = 6371.0;

void unitVector(double latitude, double longitude, double *out) {
    const double lat = latitude * std::numbers::pi / 180.0;
    const double lon = longitude * std::numbers::pi / 180.0;
    out[0] = std::cos(lat) * std::cos(lon);
    out[1] = std::cos(lat) * std::sin(lon);
    out[2] = std::sin(lat);
}

double chordToKm(double chord) {
    return 2.0 * std::asin(std::min(1.0, chord / 2.0)) * kEarthRadiusKm;
}

double kmToChord(double km) {
    return 2.0 * std::sin(std::min(std::numbers::pi, km / kEarthRadiusKm) / 2.0);
}

// One city as the library stores it, with English names. The catalogues are keyed by the
// city's id, by "<country code>.<state code>" and by the country code.
struct RawCity {
    QByteArray id, stateKey, name, state, country, countryCode, timezone;
    quint32 population = 0;
    double latitude = 0, longitude = 0;
};

std::vector<RawCity> readCities() {
    std::vector<RawCity> cities;
    const int count = geonames_get_n_cities();
    cities.reserve(count);
    for (int i = 0; i < count; ++i) {
        GeonamesCity *raw = geonames_get_city(i);
        if (!raw)
            continue;
        // The record itself, not the getters: those translate the name into the language the
        // process started with.
        if (g_variant_is_of_type(raw, G_VARIANT_TYPE("(sssssssudd)"))) {
            const gchar *id, *name, *stateCode, *state, *code, *country, *zone;
            RawCity city;
            g_variant_get(raw, "(&s&s&s&s&s&s&sudd)", &id, &name, &stateCode, &state, &code,
                          &country, &zone, &city.population, &city.latitude, &city.longitude);
            city.id = QByteArray(id);
            city.stateKey = QByteArray(code) + '.' + QByteArray(stateCode);
            city.name = QByteArray(name);
            city.state = QByteArray(state);
            city.country = QByteArray(country);
            city.countryCode = QByteArray(code);
            city.timezone = QByteArray(zone);
            cities.push_back(std::move(city));
        }
        geonames_city_free(raw);
    }
    return cities;
}

// The catalogue of a language, trying "pt_BR" then "pt"; none for English (the msgids are).
std::unique_ptr<GettextCatalog> openCatalog(const QStringList &languages,
                                            const QString &localeDir) {
    for (const QString &language : languages) {
        if (language == QLatin1String("en") || language.startsWith(QLatin1String("en_")))
            return nullptr;
        auto catalog =
            std::make_unique<GettextCatalog>(GettextCatalog::pathFor(language, localeDir));
        if (catalog->isValid())
            return catalog;
    }
    return nullptr;
}

QStringList languageCandidates(const QString &language) {
    QStringList candidates{language};
    const QString base = language.section(QLatin1Char('_'), 0, 0);
    if (base != language)
        candidates.append(base);
    return candidates;
}

bool isApostrophe(char16_t c) {
    return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u02bc' || c == u'\u02bb' ||
           c == u'`' || c == u'\u00b4';
}

// Letters that carry no mark to strip but are written plainly by people who cannot type them.
const char16_t *plainLetters(char16_t c) {
    switch (c) {
    case u'\u00df':
        return u"ss"; // ß
    case u'\u00e6':
        return u"ae"; // æ
    case u'\u0153':
        return u"oe"; // œ
    case u'\u00f8':
        return u"o"; // ø
    case u'\u0142':
        return u"l"; // ł
    case u'\u0111':
        return u"d"; // đ
    case u'\u00f0':
        return u"d"; // ð
    case u'\u00fe':
        return u"th"; // þ
    case u'\u0131':
        return u"i"; // ı
    case u'\u0127':
        return u"h"; // ħ
    default:
        return nullptr;
    }
}

} // namespace

std::shared_ptr<const GeonamesIndex> GeonamesIndex::forLanguage(const QString &language) {
    static std::mutex mutex;
    static std::map<QString, std::shared_ptr<const GeonamesIndex>> built;
    const std::lock_guard lock(mutex);
    auto &slot = built[language];
    if (!slot)
        slot = std::make_shared<const GeonamesIndex>(language);
    return slot;
}

GeonamesIndex::GeonamesIndex(const QString &language, const QString &localeDir)
    : m_language(language) {
    const std::vector<RawCity> raw = readCities();
    const std::unique_ptr<GettextCatalog> ui = openCatalog(languageCandidates(language), localeDir);

    // Country, state and zone names repeat: keep one copy of each.
    QHash<QByteArray, QString> shared;
    const auto intern = [&shared](const QByteArray &key, const QByteArray &text,
                                  const GettextCatalog *catalog) {
        auto it = shared.find(key);
        if (it != shared.end())
            return *it;
        std::optional<QByteArrayView> translated;
        if (catalog && !key.isEmpty())
            translated = catalog->lookup(key);
        const QString value = QString::fromUtf8(translated ? *translated : QByteArrayView(text));
        shared.insert(key, value);
        return value;
    };
    QHash<QByteArray, QString> zones;
    const auto zone = [&zones](const QByteArray &text) {
        auto it = zones.find(text);
        return it != zones.end() ? *it : *zones.insert(text, QString::fromUtf8(text));
    };

    // The native catalogue of each country, opened once per language.
    std::map<QString, std::unique_ptr<GettextCatalog>> catalogs;
    QHash<QByteArray, const GettextCatalog *> nativeOf;
    const auto nativeCatalog = [&](const QByteArray &code) -> const GettextCatalog * {
        auto it = nativeOf.find(code);
        if (it != nativeOf.end())
            return *it;
        const QStringList languages = nativeLanguages(QString::fromLatin1(code));
        const GettextCatalog *found = nullptr;
        if (!languages.isEmpty()) {
            auto &catalog = catalogs[languages.first()];
            if (!catalog)
                catalog = openCatalog(languages, localeDir);
            found = catalog.get();
        }
        nativeOf.insert(code, found);
        return found;
    };

    m_cities.reserve(raw.size());
    m_tree.reserve(raw.size());
    m_keys.reserve(raw.size() * 3);
    m_pool.reserve(int(raw.size()) * 24);
    for (const RawCity &r : raw) {
        const int i = int(m_cities.size());
        City city;
        const QString english = QString::fromUtf8(r.name);
        const std::optional<QByteArrayView> uiName = ui ? ui->lookup(r.id) : std::nullopt;
        city.name = uiName ? QString::fromUtf8(*uiName) : english;
        city.state = intern(r.stateKey, r.state, ui.get());
        city.country = intern(r.countryCode, r.country, ui.get());
        city.countryCode = zone(r.countryCode);
        city.timezone = zone(r.timezone);
        city.latitude = r.latitude;
        city.longitude = r.longitude;
        city.population = r.population;

        QStringList names{english, city.name};
        if (const GettextCatalog *native = nativeCatalog(r.countryCode)) {
            if (const auto nativeName = native->lookup(r.id))
                names.append(QString::fromUtf8(*nativeName));
        }
        addNames(i, names);

        Point point{0, 0, 0, i};
        double v[3];
        unitVector(city.latitude, city.longitude, v);
        point.x = v[0];
        point.y = v[1];
        point.z = v[2];
        m_tree.push_back(point);
        m_cities.push_back(std::move(city));
    }
    m_pool.squeeze();
    std::sort(m_keys.begin(), m_keys.end(), [this](const Key &a, const Key &b) {
        const int order = keyText(a).compare(keyText(b));
        return order != 0 ? order < 0 : a.city < b.city;
    });
    // The same text twice for one city (a suffix of two names) is one key.
    m_keys.erase(std::unique(m_keys.begin(), m_keys.end(),
                             [this](const Key &a, const Key &b) {
                                 return a.city == b.city && keyText(a) == keyText(b);
                             }),
                 m_keys.end());
    m_keys.shrink_to_fit();
    buildTree(0, int(m_tree.size()), 0);
}

void GeonamesIndex::addNames(int city, const QStringList &names) {
    QStringList seen;
    for (const QString &name : names) {
        const QString folded = fold(name);
        if (folded.isEmpty() || seen.contains(folded))
            continue;
        seen.append(folded);
        addKey(folded, city);
        const QString shortened = shorten(folded);
        if (shortened != folded && !seen.contains(shortened)) {
            seen.append(shortened);
            addKey(shortened, city);
        }
    }
}

void GeonamesIndex::addKey(const QString &folded, int city) {
    if (folded.size() > 0xffff)
        return;
    const quint32 offset = quint32(m_pool.size());
    m_pool.append(folded);
    m_keys.push_back({offset, quint16(folded.size()), city});
    // Every later word as well, so "york" finds "New York".
    for (qsizetype at = 1; at < folded.size(); ++at) {
        if (folded[at - 1] == QLatin1Char(' '))
            m_keys.push_back({quint32(offset + at), quint16(folded.size() - at), city});
    }
}

QString GeonamesIndex::fold(QStringView text) {
    const QString decomposed = text.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool gap = false;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing || isApostrophe(c.unicode()))
            continue; // "Zürich" is "zurich", "Sana'a" is "sanaa"
        const bool pair =
            c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate();
        if (!pair && !c.isLetterOrNumber()) {
            gap = true; // punctuation and spaces separate words, however many
            continue;
        }
        if (gap && !folded.isEmpty())
            folded.append(QLatin1Char(' '));
        gap = false;
        if (pair) {
            folded.append(c);
            folded.append(decomposed[++i]);
            continue;
        }
        const QChar lower = c.toCaseFolded();
        if (const char16_t *plain = plainLetters(lower.unicode()))
            folded.append(QString::fromUtf16(plain));
        else
            folded.append(lower);
    }
    return folded;
}

QString GeonamesIndex::shorten(const QString &folded, bool keepLast) {
    if (!folded.contains(QLatin1String("saint")) && !folded.contains(QLatin1String("fort")) &&
        !folded.contains(QLatin1String("mount")))
        return folded;
    QStringList words = folded.split(QLatin1Char(' '));
    const qsizetype last = keepLast ? words.size() - 1 : words.size();
    for (qsizetype i = 0; i < last; ++i) {
        QString &word = words[i];
        if (word == QLatin1String("saint"))
            word = QStringLiteral("st");
        else if (word == QLatin1String("fort"))
            word = QStringLiteral("ft");
        else if (word == QLatin1String("mount"))
            word = QStringLiteral("mt");
    }
    return words.join(QLatin1Char(' '));
}

QStringList GeonamesIndex::nativeLanguages(const QString &countryCode) {
    // Qt names a regional language first for a few countries (Cherokee for the US, Cornish
    // for Great Britain); their cities' native names are the English ones.
    static const QStringList english{
        QStringLiteral("US"), QStringLiteral("GB"), QStringLiteral("ZA"), QStringLiteral("NA"),
        QStringLiteral("NG"), QStringLiteral("ZM"), QStringLiteral("ZW")};
    if (english.contains(countryCode))
        return {QStringLiteral("en")};
    const QLocale::Territory territory = QLocale::codeToTerritory(countryCode);
    if (territory == QLocale::AnyTerritory)
        return {};
    const QLocale locale(QLocale::AnyLanguage, territory);
    if (locale.language() == QLocale::C || locale.territory() != territory)
        return {};
    return {locale.name(), QLocale::languageToCode(locale.language())};
}

const GeonamesIndex::City *GeonamesIndex::city(int index) const {
    return index >= 0 && index < int(m_cities.size()) ? &m_cities[index] : nullptr;
}

void GeonamesIndex::collect(const QString &prefix, std::vector<int> &found) const {
    const QStringView key(prefix);
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                               [this](const Key &a, QStringView b) { return keyText(a) < b; });
    for (; it != m_keys.end() && keyText(*it).startsWith(key); ++it)
        found.push_back(it->city);
}

std::vector<int> GeonamesIndex::search(const QString &text, int limit) const {
    const QString folded = fold(text);
    if (folded.isEmpty() || limit <= 0)
        return {};
    std::vector<int> found;
    collect(folded, found);
    // "Saint Petersburg" finds "St. Petersburg" too. A last word still being typed stays as it
    // is: "Fort" must not turn into "ft" and find "Ftan".
    const QChar end = text.isEmpty() ? QChar() : text.back();
    const bool lastComplete = !end.isLetterOrNumber() && !end.isMark();
    const QString shortened = shorten(folded, !lastComplete);
    if (shortened != folded)
        collect(shortened, found);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    const auto morePopulous = [this](int a, int b) {
        return m_cities[a].population != m_cities[b].population
                   ? m_cities[a].population > m_cities[b].population
                   : a < b;
    };
    if (int(found.size()) > limit) {
        std::partial_sort(found.begin(), found.begin() + limit, found.end(), morePopulous);
        found.resize(limit);
    } else {
        std::sort(found.begin(), found.end(), morePopulous);
    }
    return found;
}

size_t GeonamesIndex::memoryBytes() const {
    // A string's heap block: its header and its characters.
    const auto text = [](const QString &s) {
        return s.isEmpty() ? 0 : 24 + 2 * size_t(s.capacity());
    };
    size_t bytes = m_cities.capacity() * sizeof(City) + m_keys.capacity() * sizeof(Key) +
                   m_tree.capacity() * sizeof(Point) + text(m_pool);
    QSet<const void *> counted;
    for (const City &city : m_cities) {
        for (const QString *s :
             {&city.name, &city.state, &city.country, &city.timezone, &city.countryCode}) {
            if (!counted.contains(s->constData())) {
                counted.insert(s->constData());
                bytes += text(*s);
            }
        }
    }
    return bytes;
}

void GeonamesIndex::buildTree(int lo, int hi, int depth) {
    if (hi - lo <= 1)
        return;
    const int mid = (lo + hi) / 2;
    const int axis = depth % 3;
    std::nth_element(
        m_tree.begin() + lo, m_tree.begin() + mid, m_tree.begin() + hi,
        [axis](const Point &a, const Point &b) { return (&a.x)[axis] < (&b.x)[axis]; });
    buildTree(lo, mid, depth + 1);
    buildTree(mid + 1, hi, depth + 1);
}

void GeonamesIndex::nearestIn(int lo, int hi, int depth, const double *target, int &best,
                              double &bestDistance) const {
    if (lo >= hi)
        return;
    const int mid = (lo + hi) / 2;
    const Point &point = m_tree[mid];
    const double dx = point.x - target[0], dy = point.y - target[1], dz = point.z - target[2];
    const double distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (distance < bestDistance) {
        bestDistance = distance;
        best = point.city;
    }
    const int axis = depth % 3;
    const double delta = target[axis] - (&point.x)[axis];
    if (delta < 0) {
        nearestIn(lo, mid, depth + 1, target, best, bestDistance);
        if (-delta < bestDistance)
            nearestIn(mid + 1, hi, depth + 1, target, best, bestDistance);
    } else {
        nearestIn(mid + 1, hi, depth + 1, target, best, bestDistance);
        if (delta < bestDistance)
            nearestIn(lo, mid, depth + 1, target, best, bestDistance);
    }
}

std::optional<int> GeonamesIndex::nearest(double latitude, double longitude,
                                          double maxKilometres) const {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || m_tree.empty())
        return std::nullopt;
    double target[3];
    unitVector(latitude, longitude, target);
    int best = -1;
    double bestDistance = kmToChord(maxKilometres);
    nearestIn(0, int(m_tree.size()), 0, target, best, bestDistance);
    if (best < 0)
        return std::nullopt;
    return best;
}

double GeonamesIndex::distanceKm(double lat1, double lon1, double lat2, double lon2) {
    double a[3], b[3];
    unitVector(lat1, lon1, a);
    unitVector(lat2, lon2, b);
    return chordToKm(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
}

} // namespace hourlune
