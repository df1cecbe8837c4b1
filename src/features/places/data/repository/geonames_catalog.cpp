/*
 * Reads compiled gettext catalogues through a memory map and supplies the city records, from the
 * GeoNames library or a tab-separated file, with a digest that tells when the files behind them
 * changed. A catalogue checks its header and tables once, on opening; a string's length and offset
 * are checked at each read, and a bad pair reads as empty. The returned views point into the map
 * and live no longer than the catalogue. A database object loads no cities up front: it holds a
 * function that runs when they are asked for. The tab-separated writer and reader share one column
 * order and must change together.
 */
#include "features/places/data/repository/geonames_catalog.h"

#pragma push_macro("signals")
#undef signals
#include <geonames.h>
#pragma pop_macro("signals")

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <dlfcn.h>
#include <limits>

namespace hourlune {

namespace {
// The same four bytes read in the file's own byte order and in the opposite one. Which of the two
// matches decides whether the later words are swapped.
constexpr quint32 kMagic = 0x950412de;
constexpr quint32 kMagicSwapped = 0xde120495;
} // namespace

GettextCatalog::GettextCatalog(const QString &path)
    : m_file(path) {
    // A .mo header is seven 32-bit words, hence 28 bytes. The upper bound lets the size fit
    // m_size. Each early return leaves m_count at 0, so isValid() is false and the accessors hand
    // out empty views.
    if (!m_file.open(QIODevice::ReadOnly) || m_file.size() < 28 ||
        m_file.size() > std::numeric_limits<qint32>::max())
        return;
    m_data = m_file.map(0, m_file.size());
    if (!m_data)
        return;
    m_size = quint32(m_file.size());
    quint32 magic;
    std::memcpy(&magic, m_data, 4);
    if (magic != kMagic && magic != kMagicSwapped)
        return;
    m_swapped = magic == kMagicSwapped;
    const quint32 count = word(8);
    const quint32 originals = word(12);
    const quint32 translations = word(16);
    // Both tables must lie inside the file.
    const auto fits = [this, count](quint32 table) {
        // The sum is done in 64 bits: a count of 0x20000000 times 8 would wrap to 0 in 32 bits and
        // let a table of any length pass.
        return table % 4 == 0 && quint64(table) + quint64(count) * 8 <= m_size;
    };
    if (count == 0 || !fits(originals) || !fits(translations))
        return;
    // Set last, after both tables have passed: a count above 0 is what lets the accessors and
    // lookup() read the tables.
    m_originals = originals;
    m_translations = translations;
    m_count = count;
}

GettextCatalog::~GettextCatalog() = default;

// Reads one 32-bit word in host order, or 0 when it would run past the end. memcpy keeps the read
// valid at any alignment.
quint32 GettextCatalog::word(quint32 at) const {
    if (quint64(at) + 4 > m_size)
        return 0;
    quint32 value;
    std::memcpy(&value, m_data + at, 4);
    return m_swapped ? qbswap(value) : value;
}

// A table entry is eight bytes, the length and then the offset of the text. With a table at 28,
// entry 2 has its length at 44 and its offset at 48. The caller keeps index below m_count, so the
// entry itself lies inside the file; the text it points to is checked here.
QByteArrayView GettextCatalog::string(quint32 table, quint32 index) const {
    const quint32 length = word(table + index * 8);
    const quint32 offset = word(table + index * 8 + 4);
    if (quint64(offset) + length > m_size)
        return {};
    return QByteArrayView(reinterpret_cast<const char *>(m_data + offset), length);
}

QByteArrayView GettextCatalog::firstForm(QByteArrayView text) {
    // Plural forms are separated by NUL: the first one is the name.
    if (const qsizetype nul = text.indexOf('\0'); nul >= 0)
        return text.first(nul);
    return text;
}

QByteArrayView GettextCatalog::original(int index) const {
    return index >= 0 && quint32(index) < m_count ? string(m_originals, quint32(index))
                                                  : QByteArrayView();
}

QByteArrayView GettextCatalog::translation(int index) const {
    return index >= 0 && quint32(index) < m_count
               ? firstForm(string(m_translations, quint32(index)))
               : QByteArrayView();
}

// Searches the half-open range from lo to hi, comparing bytes as the file is sorted. An empty
// translation counts as not found, so that callers fall back to another name instead of showing a
// blank.
std::optional<QByteArrayView> GettextCatalog::lookup(QByteArrayView msgid) const {
    quint32 lo = 0, hi = m_count;
    while (lo < hi) {
        const quint32 mid = lo + (hi - lo) / 2;
        const int order = string(m_originals, mid).compare(msgid);
        if (order == 0) {
            const QByteArrayView text = firstForm(string(m_translations, mid));
            if (text.isEmpty())
                return std::nullopt;
            return text;
        }
        if (order < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return std::nullopt;
}

QString GettextCatalog::pathFor(const QString &language, const QString &localeDir) {
    return QStringLiteral("%1/%2/LC_MESSAGES/geonames.mo").arg(localeDir, language);
}

namespace {

// languages() looks for this tail in each language folder and pathFor() builds the same one, so
// the two must stay equal.
const QString kCatalogFile = QStringLiteral("LC_MESSAGES/geonames.mo");

std::vector<GeonamesRecord> readLibrary() {
    std::vector<GeonamesRecord> cities;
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
            GeonamesRecord city;
            // "&s" lends pointers into the record instead of copying the text. They are copied
            // into byte arrays below, before geonames_city_free() ends their life.
            g_variant_get(raw, "(&s&s&s&s&s&s&sudd)", &id, &name, &stateCode, &state, &code,
                          &country, &zone, &city.population, &city.latitude, &city.longitude);
            city.id = QByteArray(id);
            city.name = QByteArray(name);
            city.stateCode = QByteArray(stateCode);
            city.state = QByteArray(state);
            city.countryCode = QByteArray(code);
            city.country = QByteArray(country);
            city.timezone = QByteArray(zone);
            cities.push_back(std::move(city));
        }
        geonames_city_free(raw);
    }
    return cities;
}

// The file the library's cities are compiled into.
QString libraryFile() {
    Dl_info info{};
    // Asks the dynamic linker which loaded file holds the function. Symbolic links are resolved
    // afterwards, so the digest follows the real library file rather than a link to it.
    if (dladdr(reinterpret_cast<void *>(&geonames_get_n_cities), &info) == 0 || !info.dli_fname)
        return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).canonicalFilePath();
}

void addFile(QCryptographicHash &hash, const QString &path) {
    const QFileInfo info(path);
    hash.addData(path.toUtf8());
    // A missing file counts as size -1, which keeps it apart from an empty one.
    hash.addData(QByteArray::number(info.exists() ? info.size() : -1));
    hash.addData(QByteArray::number(info.lastModified().toMSecsSinceEpoch()));
    hash.addData(QByteArrayView("\n"));
}

// Tabs and line feeds separate fields and rows in the text form, so one inside a name would shift
// the columns or split the city in two.
QByteArray clean(const QByteArray &field) {
    QByteArray text = field;
    text.replace('\t', ' ').replace('\n', ' ');
    return text;
}

} // namespace

GeonamesDatabase GeonamesDatabase::installed(const QString &localeDir) {
    GeonamesDatabase database;
    database.m_localeDir = localeDir;
    database.m_source = libraryFile();
    database.m_read = readLibrary;
    return database;
}

GeonamesDatabase GeonamesDatabase::fromFile(const QString &citiesFile, const QString &localeDir) {
    GeonamesDatabase database;
    database.m_localeDir = localeDir;
    database.m_source = QFileInfo(citiesFile).absoluteFilePath();
    // The path is captured by value and is already absolute, so the function outlives this object
    // and does not depend on a later change of the working directory.
    database.m_read = [path = database.m_source] {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return std::vector<GeonamesRecord>{};
        return fromTsv(file.readAll());
    };
    return database;
}

QStringList GeonamesDatabase::languages() const {
    QStringList found;
    const QDir dir(m_localeDir);
    for (const QString &language : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (QFileInfo::exists(dir.filePath(language + QLatin1Char('/') + kCatalogFile)))
            found.append(language);
    }
    return found;
}

// Paths go into the digest as well, so adding or removing a language changes it. languages()
// returns the folders sorted by name, which keeps the digest the same from run to run.
QByteArray GeonamesDatabase::version() const {
    QCryptographicHash hash(QCryptographicHash::Sha1);
    addFile(hash, m_source);
    for (const QString &language : languages())
        addFile(hash, GettextCatalog::pathFor(language, m_localeDir));
    return hash.result().toHex();
}

QByteArray GeonamesDatabase::toTsv(const std::vector<GeonamesRecord> &cities) {
    QByteArray text;
    text.reserve(qsizetype(cities.size()) * 80);
    for (const GeonamesRecord &c : cities) {
        for (const QByteArray *field :
             {&c.id, &c.name, &c.stateCode, &c.state, &c.countryCode, &c.country, &c.timezone}) {
            text.append(clean(*field));
            text.append('\t');
        }
        text.append(QByteArray::number(c.population));
        text.append('\t');
        // Seventeen significant digits bring a double back exactly: 0.1 is written as
        // 0.10000000000000001 and reads as the same value.
        text.append(QByteArray::number(c.latitude, 'g', 17));
        text.append('\t');
        text.append(QByteArray::number(c.longitude, 'g', 17));
        text.append('\n');
    }
    return text;
}

std::vector<GeonamesRecord> GeonamesDatabase::fromTsv(QByteArrayView text) {
    std::vector<GeonamesRecord> cities;
    qsizetype at = 0;
    while (at < text.size()) {
        qsizetype end = text.indexOf('\n', at);
        if (end < 0)
            end = text.size();
        const QByteArrayView line = text.sliced(at, end - at);
        // Moved on before the checks, so a skipped line cannot be read again. Without a final line
        // feed, end is the text's size and the loop stops after this line.
        at = end + 1;
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        QByteArrayView fields[10];
        int count = 0;
        qsizetype from = 0;
        bool lastField = false;
        // Ten fields mean exactly nine tabs. With eight tabs the count stops at 9; with ten, the
        // tenth field still has a tab behind it and lastField stays false. Both lines are skipped.
        while (count < 10 && !lastField) {
            const qsizetype tab = line.indexOf('\t', from);
            lastField = tab < 0;
            fields[count++] = line.sliced(from, (lastField ? line.size() : tab) - from);
            from = tab + 1;
        }
        if (count != 10 || !lastField || fields[0].isEmpty())
            continue;
        bool okPopulation = false, okLatitude = false, okLongitude = false;
        GeonamesRecord city;
        city.population = fields[7].toUInt(&okPopulation);
        city.latitude = fields[8].toDouble(&okLatitude);
        city.longitude = fields[9].toDouble(&okLongitude);
        if (!okPopulation || !okLatitude || !okLongitude || !qIsFinite(city.latitude) ||
            !qIsFinite(city.longitude))
            continue;
        city.id = fields[0].toByteArray();
        city.name = fields[1].toByteArray();
        city.stateCode = fields[2].toByteArray();
        city.state = fields[3].toByteArray();
        city.countryCode = fields[4].toByteArray();
        city.country = fields[5].toByteArray();
        city.timezone = fields[6].toByteArray();
        cities.push_back(std::move(city));
    }
    return cities;
}

} // namespace hourlune
