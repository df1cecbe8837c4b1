/*
 * Finds cities by typed name or by coordinates, with names shown in the UI language. A city
 * database and its translation catalogues become sorted, folded search keys, kept in a checksummed
 * cache file that is mapped back into memory and shared by the indexes of the installed database.
 * Each index adds the displayed cities of one language, keys for names its catalogue changes, and
 * a k-d tree of positions. A city is known throughout by its position in the database's list, so
 * names, keys and tree must come from the same list. Keys and tree must be finished before they
 * are searched.
 */
#include "features/places/data/repository/geonames_index.h"

#include "features/places/data/repository/geonames_catalog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <numbers>
#include <sys/mman.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace hourlune {

namespace {

constexpr double kEarthRadiusKm = 6371.0;

// Places a coordinate on the unit sphere, so that straight-line distance grows with ground
// distance and neither the poles nor the 180° meridian need a special case. Latitude 0, longitude
// 0 gives (1, 0, 0).
void unitVector(double latitude, double longitude, double *out) {
    const double lat = latitude * std::numbers::pi / 180.0;
    const double lon = longitude * std::numbers::pi / 180.0;
    out[0] = std::cos(lat) * std::cos(lon);
    out[1] = std::cos(lat) * std::sin(lon);
    out[2] = std::sin(lat);
}

// A chord c spans the angle 2·asin(c/2). The cap at 1 matters for opposite points, where rounding
// could push c/2 just past 1 and make asin return NaN. A chord of 2 gives π·6371, about 20015 km.
double chordToKm(double chord) {
    return 2.0 * std::asin(std::min(1.0, chord / 2.0)) * kEarthRadiusKm;
}

// The inverse of chordToKm(). The angle stops at π because the sine falls again beyond it: a limit
// longer than half the globe must give the full chord of 2, not a shorter one. 1000 km gives about
// 0.157.
double kmToChord(double km) {
    return 2.0 * std::sin(std::min(std::numbers::pi, km / kEarthRadiusKm) / 2.0);
}

// The catalogue of a language, trying "pt_BR" then "pt"; none for English (the msgids are).
std::unique_ptr<GettextCatalog> openCatalog(const QStringList &languages,
                                            const QString &localeDir) {
    for (const QString &language : languages) {
        // English ends the search at once, before a catalogue is opened. Callers take the null
        // result as "use the database's own text".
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
    // A plain "de" has no region to drop and yields one candidate, so the same catalogue is not
    // tried twice.
    if (base != language)
        candidates.append(base);
    return candidates;
}

bool isApostrophe(char16_t c) {
    // The straight, curly, modifier-letter and accent forms count alike, so a name and a query
    // typed with different ones fold to the same text.
    return c == u'\'' || c == u'\u2019' || c == u'\u2018' || c == u'\u02bc' || c == u'\u02bb' ||
           c == u'`' || c == u'\u00b4';
}

// Letters that carry no mark to strip but are written plainly by people who cannot type them.
const char16_t *plainLetters(char16_t c) {
    // Lower-case letters suffice here: fold() case-folds a character before asking, so "Ø" arrives
    // as "ø". Null means the letter stays as it is.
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

// Names ---------------------------------------------------------------------------------------

namespace {

// The cache file: a header, the cities, the folded names and their keys, and an MD5 of all
// that. Host byte order: the file never leaves the machine (a file from another order fails
// the marker check and is built over). The names and the keys start on 8-byte boundaries, so
// that a search reads them where the file is mapped.
constexpr char kCacheMagic[8] = {'H', 'L', 'G', 'N', 'A', 'M', 'E', 'S'};
// Raise this when the file layout, GeonamesKeys::Key or the rules of fold() and shorten() change.
// A file whose format and database version both match is used as it stands, with the keys it was
// written with.
constexpr quint32 kCacheFormat = 2;
constexpr qsizetype kAlignment = 8;
constexpr quint32 kByteOrderMarker = 0x01020304;
constexpr int kDigestSize = 16;

// Walks through the file's bytes with a failure that sticks: once a read runs past the end, later
// reads return empty or zero values. A caller can therefore read several fields and test ok()
// once.
class Reader {
public:
    explicit Reader(QByteArrayView data)
        : m_data(data) {}
    bool ok() const { return m_ok; }
    // Skips to the next multiple of 8 counted from the start of the data: 3 bytes from position
    // 13, none from position 16.
    void align() { take(quint64((kAlignment - m_at % kAlignment) % kAlignment)); }
    QByteArrayView take(quint64 size) {
        // The size is compared with what is left rather than added to the position, so a huge size
        // from the file cannot wrap around and pass.
        if (!m_ok || size > quint64(m_data.size() - m_at)) {
            m_ok = false;
            return {};
        }
        const QByteArrayView part = m_data.sliced(m_at, qsizetype(size));
        m_at += qsizetype(size);
        return part;
    }
    template <typename T> T value() {
        const QByteArrayView bytes = take(sizeof(T));
        T v{};
        if (m_ok)
            std::memcpy(&v, bytes.data(), sizeof(T));
        return v;
    }

private:
    QByteArrayView m_data;
    qsizetype m_at = 0;
    bool m_ok = true;
};

template <typename T> void put(QByteArray &out, T value) {
    out.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

// Pads relative to the start of the buffer, which is also the start of the file. Reader::align()
// skips the same number of bytes when reading.
void padTo8(QByteArray &out) {
    out.append((kAlignment - out.size() % kAlignment) % kAlignment, '\0');
}

} // namespace

// Tries the cache first and builds from the database when the file is missing, damaged or made
// from another database version. An empty file name turns caching off.
std::shared_ptr<const GeonamesNames> GeonamesNames::load(const GeonamesDatabase &database,
                                                         const QString &cacheFile) {
    if (cacheFile.isEmpty())
        return build(database);
    const QByteArray version = database.version();
    if (auto cached = read(cacheFile, version))
        return cached;
    auto built = build(database);
    // Without cities (a database that cannot be read) there is nothing worth keeping. Once
    // written, the names are read back from the file: its pages rather than the heap hold them.
    if (built->cityCount() > 0 && built->save(cacheFile)) {
        if (auto reread = mapped(cacheFile, version)) {
            // The parser marks what it reads as coming from the cache; here the names were built
            // during this very call, so the mark is corrected.
            reread->m_origin = Origin::built;
            return reread;
        }
    }
    // Reached when nothing was saved or the saved file could not be read back. The names then stay
    // on the heap and work the same way.
    return built;
}

// Collects (city, name) pairs from the database and the catalogues, groups them by city, drops
// repeats and turns the rest into search keys. The position of a record in `cities` becomes the
// city number stored in the keys.
std::shared_ptr<const GeonamesNames> GeonamesNames::build(const GeonamesDatabase &database) {
    auto names = std::make_shared<GeonamesNames>();
    names->m_version = database.version();
    const std::vector<GeonamesRecord> cities = database.cities();
    names->m_cities = GeonamesDatabase::toTsv(cities);
    names->m_cityCount = int(cities.size());

    QHash<QByteArray, int> byId;
    byId.reserve(qsizetype(cities.size()));
    // Every (city, name) pair, English first; the same name from many catalogues once.
    struct Entry {
        int city;
        QByteArrayView name;
    };
    // The names are views into `cities` and the mapped catalogues. Both must stay alive and
    // unchanged until the last name has been added to the keys.
    std::vector<Entry> entries;
    entries.reserve(cities.size() * 8);
    for (int i = 0; i < int(cities.size()); ++i) {
        byId.insert(cities[i].id, i);
        entries.push_back({i, cities[i].name});
    }
    // Every catalogue, whatever its language: a city's msgid is its id (states and countries
    // have letters in theirs). They stay mapped until the names are folded.
    std::vector<std::unique_ptr<GettextCatalog>> catalogs;
    for (const QString &language : database.languages()) {
        auto catalog = std::make_unique<GettextCatalog>(
            GettextCatalog::pathFor(language, database.localeDir()));
        for (int entry = 0; entry < catalog->size(); ++entry) {
            const QByteArrayView id = catalog->original(entry);
            // An empty msgid is a gettext catalogue's header, not a text.
            if (id.isEmpty() || id.front() < '0' || id.front() > '9')
                continue;
            const auto city = byId.constFind(id.toByteArray());
            if (city == byId.constEnd())
                continue;
            const QByteArrayView name = catalog->translation(entry);
            // A translation equal to the database's name adds nothing. Dropping it here also keeps
            // it from becoming a second copy outside the sorted part of the run below.
            if (!name.isEmpty() && name != cities[*city].name)
                entries.push_back({*city, name});
        }
        // Moving the pointer leaves the catalogue itself where it is, so the views taken from it
        // stay valid.
        catalogs.push_back(std::move(catalog));
    }
    // The database's name first in each city's run: its keys carry the primary flag.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry &a, const Entry &b) { return a.city < b.city; });
    // The sort by city is stable and the database's names were pushed first, so each run starts
    // with that name. Only the names after it are sorted, which brings repeats next to each other
    // for the unique() below.
    for (auto run = entries.begin(); run != entries.end();) {
        auto end = std::find_if(run, entries.end(),
                                [city = run->city](const Entry &e) { return e.city != city; });
        std::sort(run + 1, end,
                  [](const Entry &a, const Entry &b) { return a.name.compare(b.name) < 0; });
        run = end;
    }
    entries.erase(std::unique(entries.begin(), entries.end(),
                              [](const Entry &a, const Entry &b) {
                                  return a.city == b.city && a.name == b.name;
                              }),
                  entries.end());

    names->m_keys.m_keys.reserve(entries.size() * 2);
    names->m_keys.m_pool.reserve(qsizetype(entries.size()) * 12);
    QStringList seen; // folded names of the current city
    // `seen` is emptied at each new city: the same folded name in two cities must give a key for
    // each of them.
    for (size_t at = 0; at < entries.size(); ++at) {
        const bool first = at == 0 || entries[at].city != entries[at - 1].city;
        if (first)
            seen.clear();
        names->m_keys.add(entries[at].city, QString::fromUtf8(entries[at].name),
                          first ? GeonamesKeys::primary : 0, seen);
    }
    names->m_keys.finish();
    return names;
}

// Adds a name in its folded form and, where it differs, its shortened form: "Saint Louis" gives
// "saint louis" and "st louis". `seen` must hold the folded names of this one city. Names that
// fold to nothing are skipped.
void GeonamesKeys::add(int city, const QString &name, quint16 flags, QStringList &seen) {
    const QString folded = GeonamesIndex::fold(name);
    if (folded.isEmpty() || seen.contains(folded))
        return;
    seen.append(folded);
    addKey(folded, city, flags);
    const QString shortened = GeonamesIndex::shorten(folded);
    if (shortened != folded && !seen.contains(shortened)) {
        seen.append(shortened);
        addKey(shortened, city, flags);
    }
}

// Stores the text once and adds a key at the start of each word, all sharing that text. "new york"
// at offset 100 gives {100, length 8, whole} and {104, length 4}, so typing "york" finds it too.
// Keys for later words do not carry `whole`.
void GeonamesKeys::addKey(const QString &folded, int city, quint16 flags) {
    // A key's length has 16 bits, so a longer text gets no keys at all.
    if (folded.size() > 0xffff)
        return;
    const quint32 offset = quint32(m_pool.size());
    m_pool.append(folded);
    m_keys.push_back({offset, quint32(city), quint16(folded.size()), quint16(flags | whole)});
    for (qsizetype at = 1; at < folded.size(); ++at) {
        if (folded[at - 1] == QLatin1Char(' '))
            m_keys.push_back(
                {quint32(offset + at), quint32(city), quint16(folded.size() - at), flags});
    }
}

// Sorts and merges the keys, which collect() needs for its binary search. Call it once after the
// last add().
void GeonamesKeys::finish() {
    own(); // the pool is complete: the keys' texts are read through the views
    // Ordering equal texts by city puts duplicates side by side for the merge below. Keys refer to
    // their text by offset, so moving them around does not disturb it.
    std::sort(m_keys.begin(), m_keys.end(), [this](const Key &a, const Key &b) {
        const int order = text(a).compare(text(b));
        return order != 0 ? order < 0 : a.city < b.city;
    });
    // The same text twice for one city (a later word of two names, a name in two scripts
    // that fold alike) is one key.
    auto kept = m_keys.begin();
    for (auto it = m_keys.begin(); it != m_keys.end(); ++it) {
        if (it != m_keys.begin() && kept->city == it->city && text(*kept) == text(*it)) {
            // The flags are joined, so a text that is a whole name in one place and a later word
            // in another still counts as whole.
            kept->flags |= it->flags;
            continue;
        }
        if (it != m_keys.begin())
            ++kept;
        *kept = *it;
    }
    // With no keys `kept` is already the end, and kept + 1 would lie past it.
    if (!m_keys.empty())
        m_keys.erase(kept + 1, m_keys.end());
    m_keys.shrink_to_fit();
    m_pool.squeeze();
    // Shrinking may have moved both buffers, so the views are pointed at them again.
    own();
}

// Points the search views at this object's own buffers. Names read from a cache file have the same
// views pointed into the file's bytes instead, so searching does not care where the keys live.
// Adding keys afterwards may move the buffers and calls for this again.
void GeonamesKeys::own() {
    m_text = m_pool.constData();
    m_textSize = m_pool.size();
    m_items = m_keys.data();
    m_count = m_keys.size();
}

// Finds the first key not below the prefix and walks on while keys start with it; the sort order
// keeps those together. "york" yields a key "york" as exact, then "yorkton" as not exact. A city
// can be appended several times, and search() sorts that out.
void GeonamesKeys::collect(QStringView prefix, std::vector<Match> &found) const {
    auto it = std::lower_bound(begin(), end(), prefix,
                               [this](const Key &a, QStringView b) { return text(a) < b; });
    for (; it != end() && text(*it).startsWith(prefix); ++it)
        found.push_back({int(it->city), it->flags, it->length == prefix.size()});
}

// Counts owned buffers. Keys viewed in a cache file leave both empty and add nothing here.
size_t GeonamesKeys::memoryBytes() const {
    return m_keys.capacity() * sizeof(Key) + 2 * size_t(m_pool.capacity());
}

std::shared_ptr<const GeonamesNames> GeonamesNames::read(const QString &file,
                                                         const QByteArray &version) {
    return mapped(file, version);
}

std::shared_ptr<GeonamesNames> GeonamesNames::mapped(const QString &file,
                                                     const QByteArray &version) {
    auto in = std::make_unique<QFile>(file);
    // A file must at least hold the 8-byte marker and the 16-byte digest, so less than 24 bytes is
    // refused, as is more than 1 GiB.
    if (!in->open(QIODevice::ReadOnly) || in->size() < qint64(sizeof(kCacheMagic)) + kDigestSize ||
        in->size() > (qint64(1) << 30))
        return nullptr;
    const qint64 size = in->size();
    // Read-only and shared: the pages are the file's, not the process's own memory.
    uchar *map = in->map(0, size);
    // Where the file cannot be mapped it is read into the heap, and the names then keep those
    // bytes alive through m_bytes.
    if (!map) {
        QByteArray data = in->readAll();
        if (data.size() != size)
            return nullptr;
        auto names = parse(data, version);
        if (names)
            names->m_bytes = std::move(data);
        return names;
    }
    auto names = parse(QByteArrayView(map, size), version);
    // Leaving here destroys the QFile, which also removes the mapping.
    if (!names)
        return nullptr;
    // The names must own the QFile for as long as the views are used, since the mapping ends with
    // it.
    names->m_file = std::move(in);
    names->m_map = map;
    names->m_mapSize = size;
    names->release(); // the digest has read every page
    return names;
}

std::shared_ptr<const GeonamesNames> GeonamesNames::fromBytes(QByteArrayView data,
                                                              const QByteArray &version) {
    // A copy of its own (its buffer stays where it is when moved), which the views point into.
    QByteArray bytes(data.data(), data.size());
    auto names = parse(bytes, version);
    if (names)
        names->m_bytes = std::move(bytes);
    return names;
}

// Checks the bytes and sets up views into them without copying cities, texts or keys. The caller
// must keep `data` alive and in place for as long as the result, by storing the file or the byte
// array in it. Null means the bytes do not fit.
std::shared_ptr<GeonamesNames> GeonamesNames::parse(QByteArrayView data,
                                                    const QByteArray &version) {
    if (data.size() < qsizetype(sizeof(kCacheMagic)) + kDigestSize ||
        quintptr(data.data()) % kAlignment != 0)
        return nullptr;
    const QByteArrayView body = data.chopped(kDigestSize);
    // The digest is compared before any field is decoded, so a cut or altered file is refused
    // here.
    if (QCryptographicHash::hash(body, QCryptographicHash::Md5) != data.last(kDigestSize))
        return nullptr;
    Reader reader(body);
    if (reader.take(sizeof(kCacheMagic)) != QByteArrayView(kCacheMagic, sizeof(kCacheMagic)) ||
        reader.value<quint32>() != kCacheFormat || reader.value<quint32>() != kByteOrderMarker)
        return nullptr;
    auto names = std::make_shared<GeonamesNames>();
    names->m_origin = Origin::cache;
    names->m_version = reader.take(reader.value<quint32>()).toByteArray();
    // Another version means the file was made from a different database, whose city numbers may
    // not match. load() then builds the names again.
    if (!reader.ok() || names->m_version != version)
        return nullptr;
    const quint32 cityCount = reader.value<quint32>();
    const QByteArrayView cities = reader.take(reader.value<quint64>());
    // Sizes are checked against the file before they are multiplied.
    reader.align();
    // Capping the count at the file's size keeps the multiplication from wrapping. A capped count
    // does not slip through: twice the file's size is more than take() has left, and it fails.
    const quint64 poolSize = std::min<quint64>(reader.value<quint64>(), quint64(body.size()));
    const QByteArrayView pool = reader.take(poolSize * 2);
    reader.align();
    const quint64 keyCount = std::min<quint64>(reader.value<quint64>(), quint64(body.size()));
    const QByteArrayView keys = reader.take(keyCount * sizeof(GeonamesKeys::Key));
    if (!reader.ok() || cityCount > quint32(std::numeric_limits<int>::max()) ||
        quint64(cities.count('\n')) != cityCount)
        return nullptr;
    names->m_cities = QByteArray::fromRawData(cities.data(), cities.size());
    names->m_cityCount = int(cityCount);
    GeonamesKeys &loaded = names->m_keys;
    // The 8-byte count was read from an aligned position, so the characters after it start aligned
    // too. The same holds for the keys.
    loaded.m_text = reinterpret_cast<const QChar *>(pool.data());
    loaded.m_textSize = qsizetype(poolSize);
    loaded.m_items = reinterpret_cast<const GeonamesKeys::Key *>(keys.data());
    loaded.m_count = size_t(keyCount);
    // A search uses a key's offset and city without further checks on the text, so each key must
    // lie inside the pool and name an existing city. The sum is taken in 64 bits so that it cannot
    // wrap.
    for (const GeonamesKeys::Key &key : loaded) {
        if (key.city >= cityCount || quint64(key.offset) + key.length > poolSize)
            return nullptr;
    }
    return names;
}

GeonamesNames::~GeonamesNames() {
    if (m_file && m_map)
        m_file->unmap(m_map);
}

// Lets the kernel drop the mapped pages from memory. The views stay valid: the next access reads
// the page from the file again. Names held on the heap have no mapping, and nothing happens.
void GeonamesNames::release() const {
    if (m_map)
        ::madvise(m_map, size_t(m_mapSize), MADV_DONTNEED);
}

// Writes the fields in exactly the order parse() reads them; the two must be changed together.
bool GeonamesNames::save(const QString &file) const {
    const QStringView pool(m_keys.m_text, m_keys.m_textSize);
    const GeonamesKeys::Key *keys = m_keys.m_items;
    const size_t keyCount = m_keys.m_count;
    QByteArray out;
    out.reserve(m_cities.size() + 2 * pool.size() + qsizetype(keyCount * 12) + 256);
    out.append(kCacheMagic, sizeof(kCacheMagic));
    put<quint32>(out, kCacheFormat);
    put<quint32>(out, kByteOrderMarker);
    put<quint32>(out, quint32(m_version.size()));
    out.append(m_version);
    put<quint32>(out, quint32(m_cityCount));
    put<quint64>(out, quint64(m_cities.size()));
    out.append(m_cities);
    padTo8(out);
    put<quint64>(out, quint64(pool.size()));
    out.append(reinterpret_cast<const char *>(pool.data()), pool.size() * 2);
    padTo8(out);
    put<quint64>(out, quint64(keyCount));
    out.append(reinterpret_cast<const char *>(keys),
               qsizetype(keyCount * sizeof(GeonamesKeys::Key)));
    // The digest covers what has been appended up to here, so it has to come last.
    out.append(QCryptographicHash::hash(out, QCryptographicHash::Md5));

    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        return false;
    // QSaveFile writes to a temporary file and replaces the old one at commit(), so a failed write
    // leaves an earlier cache as it was and a reader does not meet a half-written file.
    QSaveFile saved(file);
    if (!saved.open(QIODevice::WriteOnly) || saved.write(out) != out.size())
        return false;
    return saved.commit();
}

QString GeonamesNames::defaultCacheFile() {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    // Without a cache directory the name is empty, which load() takes as "do not cache".
    return dir.isEmpty() ? QString() : dir + QStringLiteral("/geonames-names.bin");
}

std::vector<GeonamesRecord> GeonamesNames::records() const {
    return GeonamesDatabase::fromTsv(m_cities);
}

size_t GeonamesNames::memoryBytes() const {
    return size_t(m_cities.capacity()) + m_keys.memoryBytes() + 48;
}

// Index -------------------------------------------------------------------------------------

namespace {

// Names a city in the UI language: its own name, state and country from the language's
// catalogue where it has them. Countries, states and zones repeat: one copy of each is kept.
class CityNamer {
public:
    CityNamer(const QString &language, const QString &localeDir)
        : m_ui(openCatalog(languageCandidates(language), localeDir))
        , m_uiLanguage(QLocale(language).language()) {}

    // `renamed`: the catalogue names the city otherwise than the database.
    GeonamesIndex::City name(const GeonamesRecord &r, bool *renamed = nullptr) {
        GeonamesIndex::City city;
        // City names are looked up by the record's id, states and countries by their own keys.
        const std::optional<QByteArrayView> uiName = m_ui ? m_ui->lookup(r.id) : std::nullopt;
        city.name = QString::fromUtf8(uiName ? *uiName : QByteArrayView(r.name));
        if (renamed)
            *renamed = uiName && *uiName != r.name;
        // No territory is passed for a state, so a missing translation falls straight back to the
        // English name.
        city.state = translated(r.stateKey(), r.state, {});
        city.country = translated(r.countryCode, r.country, r.countryCode);
        // Codes and zones are stored as they are, so they can share one table. The code must not
        // go into m_texts, where the same key holds the country's translated name.
        city.countryCode = shared(m_zones, r.countryCode);
        city.timezone = shared(m_zones, r.timezone);
        city.latitude = r.latitude;
        city.longitude = r.longitude;
        city.population = r.population;
        return city;
    }

private:
    // Returns a QString that shares its characters with the stored one, so thousands of cities in
    // one zone hold a single copy.
    static QString shared(QHash<QByteArray, QString> &texts, const QByteArray &text) {
        auto it = texts.find(text);
        return it != texts.end() ? *it : *texts.insert(text, QString::fromUtf8(text));
    }
    // The catalogue's text for `key`; else, for a country (`territory` given), Qt's name for it
    // in the UI language when Qt has a locale of that language there; else the English one.
    QString translated(const QByteArray &key, const QByteArray &english,
                       const QByteArray &territory) {
        // The first answer for a key is kept, fallbacks included, so the catalogue and Qt are
        // asked once per state or country.
        auto it = m_texts.find(key);
        if (it != m_texts.end())
            return *it;
        std::optional<QByteArrayView> found;
        // An empty key would find the catalogue's header, so it is not looked up.
        if (m_ui && !key.isEmpty())
            found = m_ui->lookup(key);
        const QString value = found                 ? QString::fromUtf8(*found)
                              : territory.isEmpty() ? QString::fromUtf8(english)
                                                    : territoryName(territory, english);
        m_texts.insert(key, value);
        return value;
    }
    QString territoryName(const QByteArray &code, const QByteArray &english) const {
        if (m_ui && m_uiLanguage != QLocale::English && m_uiLanguage != QLocale::C) {
            const QLocale::Territory territory =
                QLocale::codeToTerritory(QString::fromLatin1(code));
            const QLocale locale(m_uiLanguage, territory);
            // QLocale falls back to another locale when it lacks the requested pair, so both parts
            // are compared. German with AT passes and gives "Österreich"; German with JP resolves
            // to another territory, and the English name is used.
            if (territory != QLocale::AnyTerritory && locale.language() == m_uiLanguage &&
                locale.territory() == territory && !locale.nativeTerritoryName().isEmpty())
                return locale.nativeTerritoryName();
        }
        return QString::fromUtf8(english);
    }

    std::unique_ptr<GettextCatalog> m_ui;
    QLocale::Language m_uiLanguage;
    QHash<QByteArray, QString> m_texts;
    QHash<QByteArray, QString> m_zones;
};

// The names every language shares and the indexes made so far, for the installed database.
struct Installed {
    std::mutex mutex;
    std::shared_ptr<const GeonamesNames> names;
    std::map<QString, std::shared_ptr<const GeonamesIndex>> built;

    static Installed &instance() {
        static Installed installed;
        return installed;
    }
    // With the mutex held.
    const std::shared_ptr<const GeonamesNames> &namesOf(const GeonamesDatabase &database) {
        // Loaded on first use and then kept, so indexes for further languages share the same
        // names.
        if (!names)
            names = GeonamesNames::load(database, GeonamesNames::defaultCacheFile());
        return names;
    }
};

void giveBackFreedMemory() {
#ifdef __GLIBC__
    // Reading the catalogues and the cities leaves megabytes of freed blocks in this worker's
    // arena, which the allocator would otherwise keep for good.
    malloc_trim(0);
#endif
}

} // namespace

// Returns the one index of a language, making it on the first call. The lock is held while it is
// built, so a second caller waits and then finds it ready. The language string is the key: "de"
// and "de_DE" get separate indexes.
std::shared_ptr<const GeonamesIndex> GeonamesIndex::forLanguage(const QString &language) {
    Installed &installed = Installed::instance();
    const std::lock_guard lock(installed.mutex);
    auto &slot = installed.built[language];
    if (!slot) {
        const GeonamesDatabase database = GeonamesDatabase::installed();
        slot = std::make_shared<const GeonamesIndex>(language, installed.namesOf(database),
                                                     database.localeDir());
        giveBackFreedMemory();
    }
    return slot;
}

std::optional<std::pair<int, GeonamesIndex::City>>
GeonamesIndex::installedCity(const QString &language, const QString &zone, double latitude,
                             double longitude) {
    Installed &installed = Installed::instance();
    const std::lock_guard lock(installed.mutex);
    const auto matches = [&](const auto &city) {
        // Coordinates are compared exactly: this recognises a city whose values came from the
        // database and does not look for one nearby.
        return city.timezone == zone && city.latitude == latitude && city.longitude == longitude;
    };
    // An index already made for the language holds the same cities, so a miss here is final and
    // the lines need not be scanned.
    if (const auto built = installed.built.find(language); built != installed.built.end()) {
        const auto &cities = built->second->cities();
        for (int i = 0; i < int(cities.size()); ++i) {
            if (matches(cities[size_t(i)]))
                return std::pair{i, cities[size_t(i)]};
        }
        return std::nullopt;
    }
    // One line of the cities is read, not the index built.
    const GeonamesDatabase database = GeonamesDatabase::installed();
    const std::shared_ptr<const GeonamesNames> &names = installed.namesOf(database);
    const QByteArray &lines = names->cityLines();
    // The tabs on both sides make this match a whole field, so "Europe/Paris" is not found inside
    // a longer zone name.
    const QByteArray field = '\t' + zone.toUtf8() + '\t';
    std::optional<std::pair<int, City>> found;
    qsizetype at = 0;
    // `i` counts the skipped lines as well, which makes it the same city number an index would
    // give.
    for (int i = 0; at < lines.size() && !found; ++i) {
        qsizetype end = lines.indexOf('\n', at);
        if (end < 0)
            end = lines.size();
        const QByteArrayView line = QByteArrayView(lines).sliced(at, end - at);
        at = end + 1;
        if (!line.contains(field))
            continue;
        // The text filter may hit some other field, so the parsed record is compared properly
        // before it is accepted.
        for (const GeonamesRecord &record : GeonamesDatabase::fromTsv(line)) {
            if (QString::fromUtf8(record.timezone) == zone && record.latitude == latitude &&
                record.longitude == longitude)
                found = std::pair{i, CityNamer(language, database.localeDir()).name(record)};
        }
    }
    names->release();
    giveBackFreedMemory();
    return found;
}

GeonamesIndex::GeonamesIndex(const QString &language, const QString &localeDir)
    : GeonamesIndex(language, GeonamesDatabase::installed(localeDir)) {}

GeonamesIndex::GeonamesIndex(const QString &language, const GeonamesDatabase &database,
                             const QString &cacheFile)
    : GeonamesIndex(language, GeonamesNames::load(database, cacheFile), database.localeDir()) {}

// Numbers the cities in the order of the records, the same numbers the shared keys use. That order
// must not change here, or searches would return the wrong cities.
GeonamesIndex::GeonamesIndex(const QString &language, std::shared_ptr<const GeonamesNames> names,
                             const QString &localeDir)
    : m_language(language)
    , m_names(std::move(names)) {
    const std::vector<GeonamesRecord> raw = m_names->records();
    CityNamer namer(language, localeDir);
    m_cities.reserve(raw.size());
    m_tree.reserve(raw.size());
    for (const GeonamesRecord &r : raw) {
        const int i = int(m_cities.size());
        bool renamed = false;
        City city = namer.name(r, &renamed);
        // The shared keys mark the database's name as primary. A city shown under another name
        // gets a primary key for that one too, private to this language, so that it ranks as well
        // as the original.
        if (renamed) {
            QStringList seen;
            m_shown.add(i, city.name, GeonamesKeys::primary, seen);
        }

        Point point{0, 0, 0, i};
        double v[3];
        unitVector(city.latitude, city.longitude, v);
        point.x = v[0];
        point.y = v[1];
        point.z = v[2];
        m_tree.push_back(point);
        m_cities.push_back(std::move(city));
    }
    // Needed even when no city was renamed, since search() reads these keys through the views set
    // here.
    m_shown.finish();
    buildTree(0, int(m_tree.size()), 0);
    m_names->release(); // the cities have been read from it
}

// Reduces a text to lower-case words without marks, separated by single spaces. Stored names and
// typed queries both pass through it and must come out alike. "St. Gallen" gives "st gallen" and
// "Łódź" gives "lodz".
QString GeonamesIndex::fold(QStringView text) {
    // Most names are plain ASCII: no decomposition needed (it dominates building the index).
    bool ascii = true;
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    // The KD form splits a letter from its marks, so that the loop can drop the marks.
    const QString decomposed =
        ascii ? text.toString() : text.toString().normalized(QString::NormalizationForm_KD);
    QString folded;
    folded.reserve(decomposed.size());
    bool gap = false;
    for (qsizetype i = 0; i < decomposed.size(); ++i) {
        const QChar c = decomposed[i];
        const QChar::Category category = c.category();
        if (category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
            category == QChar::Mark_Enclosing || isApostrophe(c.unicode()))
            continue; // "Zürich" is "zurich", "Sana'a" is "sanaa"
        // A character outside the 16-bit range takes two QChars, neither of which is a letter by
        // itself. The pair is copied unchanged instead of being taken for punctuation.
        const bool pair =
            c.isHighSurrogate() && i + 1 < decomposed.size() && decomposed[i + 1].isLowSurrogate();
        if (!pair && !c.isLetterOrNumber()) {
            gap = true; // punctuation and spaces separate words, however many
            continue;
        }
        // The space is written when the next word starts, so leading and trailing separators leave
        // none behind.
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

// Shortens whole words of an already folded text: "fort worth" becomes "ft worth". With `keepLast`
// the last word stays as it is.
QString GeonamesIndex::shorten(const QString &folded, bool keepLast) {
    // A quick test that spares most names the splitting. It may let through a word such as
    // "fortaleza", which the comparison of whole words below then leaves alone.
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

// Gives the locale name first, then the bare language: "DE" yields "de_DE" and "de". The list is
// empty when Qt does not know the country.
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
    // Qt answers with some other locale when it has none for the territory, which would name the
    // wrong language.
    if (locale.language() == QLocale::C || locale.territory() != territory)
        return {};
    return {locale.name(), QLocale::languageToCode(locale.language())};
}

// Null for a number out of range. The pointer is valid as long as the index lives.
const GeonamesIndex::City *GeonamesIndex::city(int index) const {
    return index >= 0 && index < int(m_cities.size()) ? &m_cities[index] : nullptr;
}

// Gathers matches from the shared keys and from this language's own, reduces them to one per city
// and returns at most `limit` city numbers, best first.
std::vector<int> GeonamesIndex::search(const QString &text, int limit) const {
    const QString folded = fold(text);
    if (folded.isEmpty() || limit <= 0)
        return {};
    std::vector<GeonamesKeys::Match> matches;
    m_names->keys().collect(folded, matches);
    m_shown.collect(folded, matches);
    // "Saint Petersburg" finds "St. Petersburg" too. A last word still being typed stays as it
    // is: "Fort" must not turn into "ft" and find "Ftan".
    const QChar end = text.isEmpty() ? QChar() : text.back();
    // "Fort " ends in a space, so the word is complete and "ft" is searched too. "Saint P" keeps
    // its "p" but still becomes "st p". A combining mark belongs to the word being typed.
    const bool lastComplete = !end.isLetterOrNumber() && !end.isMark();
    const QString shortened = shorten(folded, !lastComplete);
    if (shortened != folded) {
        m_names->keys().collect(shortened, matches);
        m_shown.collect(shortened, matches);
    }

    // Each city once, with its best rank: 0 for a name people read as its own, 1 for a
    // prefix of a name in some other language ("Kóng-chû-sṳ" is Guangzhou in Hakka, and
    // must not come before Hong Kong for "kong").
    std::vector<std::pair<int, int>> found; // city, rank
    found.reserve(matches.size());
    for (const GeonamesKeys::Match &match : matches) {
        // Names of a damaged database may point past its cities.
        if (match.city < 0 || match.city >= int(m_cities.size()))
            continue;
        // A primary name counts at any of its words and for any prefix. A name from another
        // language counts as the city's own only when it was typed in full from its first word.
        const bool own = (match.flags & GeonamesKeys::primary) ||
                         (match.exact && (match.flags & GeonamesKeys::whole));
        found.emplace_back(match.city, own ? 0 : 1);
    }
    // Pairs sort by city and then by rank, so unique() keeps the better one: of (5, 1) and (5, 0),
    // (5, 0) stays.
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end(),
                            [](const auto &a, const auto &b) { return a.first == b.first; }),
                found.end());
    // Better rank first, then larger population. The city number settles ties, so the order is the
    // same on each call.
    const auto before = [this](const std::pair<int, int> &a, const std::pair<int, int> &b) {
        if (a.second != b.second)
            return a.second < b.second;
        const quint32 pa = m_cities[a.first].population, pb = m_cities[b.first].population;
        return pa != pb ? pa > pb : a.first < b.first;
    };
    // With more cities than asked for, just the first `limit` are put in order.
    if (int(found.size()) > limit) {
        std::partial_sort(found.begin(), found.begin() + limit, found.end(), before);
        found.resize(limit);
    } else {
        std::sort(found.begin(), found.end(), before);
    }
    std::vector<int> cities;
    cities.reserve(found.size());
    for (const auto &[city, rank] : found)
        cities.push_back(city);
    return cities;
}

// An estimate of what this index holds. The shared names are included in full, so adding up
// several indexes counts them more than once.
size_t GeonamesIndex::memoryBytes() const {
    // A string's heap block: its header and its characters.
    const auto text = [](const QString &s) {
        return s.isEmpty() ? 0 : 24 + 2 * size_t(s.capacity());
    };
    size_t bytes = m_cities.capacity() * sizeof(City) + m_tree.capacity() * sizeof(Point) +
                   m_names->memoryBytes() + m_shown.memoryBytes();
    QSet<const void *> counted;
    for (const City &city : m_cities) {
        for (const QString *s :
             {&city.name, &city.state, &city.country, &city.timezone, &city.countryCode}) {
            // Strings that share their characters have the same data pointer and are counted once.
            if (!counted.contains(s->constData())) {
                counted.insert(s->constData());
                bytes += text(*s);
            }
        }
    }
    return bytes;
}

// Arranges the points as a k-d tree without child pointers: the middle of a range is the node, and
// the halves on either side are its subtrees. Seven points put the root at 3 and its children at 1
// and 5. The axis goes x, y, z and round again with depth.
void GeonamesIndex::buildTree(int lo, int hi, int depth) {
    if (hi - lo <= 1)
        return;
    const int mid = (lo + hi) / 2;
    const int axis = depth % 3;
    // Partitions around the median on this axis without sorting fully. The axis is reached by
    // stepping on from x, so x, y and z must stay adjacent and in that order in Point.
    std::nth_element(
        m_tree.begin() + lo, m_tree.begin() + mid, m_tree.begin() + hi,
        [axis](const Point &a, const Point &b) { return (&a.x)[axis] < (&b.x)[axis]; });
    buildTree(lo, mid, depth + 1);
    buildTree(mid + 1, hi, depth + 1);
}

// Searches the range [lo, hi) and improves `best` in place. It must choose the middle and the axis
// as buildTree() does, or it would skip the wrong half.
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
    // The signed distance to the plane that divides the halves. The target's side goes first,
    // because a close find there often rules out the other. With a best of 0.01 and a plane 0.3
    // away, nothing beyond the plane can be nearer.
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

// Returns the number of the nearest city within the limit, or nothing when none is close enough,
// the index is empty or a coordinate is not finite.
std::optional<int> GeonamesIndex::nearest(double latitude, double longitude,
                                          double maxKilometres) const {
    if (!std::isfinite(latitude) || !std::isfinite(longitude) || m_tree.empty())
        return std::nullopt;
    double target[3];
    unitVector(latitude, longitude, target);
    int best = -1;
    // Starting from the limit instead of infinity rejects cities too far away and prunes the tree
    // from the first step. The comparison is strict, so a city exactly at the limit is not found,
    // and a limit of 0 finds nothing.
    double bestDistance = kmToChord(maxKilometres);
    nearestIn(0, int(m_tree.size()), 0, target, best, bestDistance);
    if (best < 0)
        return std::nullopt;
    return best;
}

// Great-circle distance on a sphere. From (0, 0) to (0, 90) the chord is √2, which gives a quarter
// of the circumference, about 10008 km.
double GeonamesIndex::distanceKm(double lat1, double lon1, double lat2, double lon2) {
    double a[3], b[3];
    unitVector(lat1, lon1, a);
    unitVector(lat2, lon2, b);
    return chordToKm(std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
}

} // namespace hourlune
