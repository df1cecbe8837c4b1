#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace hourlune {

class GeonamesDatabase;
struct GeonamesRecord;

// Folded names and the cities they belong to, sorted for prefix search. Each name is a key, and
// so is each later word of it ("york" finds "New York").
class GeonamesKeys {
public:
    enum Flag : quint16 {
        primary = 1, // the database's own (English) name, or the one shown in the UI language
        whole = 2,   // the whole name, not a later word of it
    };
    struct Match {
        int city;
        quint16 flags;
        bool exact; // the whole text of the key, not a prefix of it
    };

    GeonamesKeys() = default;
    // The views may point into its own pool: never copied.
    GeonamesKeys(const GeonamesKeys &) = delete;
    GeonamesKeys &operator=(const GeonamesKeys &) = delete;

    // Adds the folded name, and its short form ("st" for "saint"), unless `seen` (the names
    // of this city added so far) has it.
    void add(int city, const QString &name, quint16 flags, QStringList &seen);
    // Sorts the keys; the same text twice for one city becomes one key with both flags.
    void finish();
    // Keys that start with `prefix` (a folded text), in no particular order.
    void collect(QStringView prefix, std::vector<Match> &found) const;
    size_t size() const { return m_count; }
    // Bytes on the heap (keys read from a mapped file take none).
    size_t memoryBytes() const;

private:
    friend class GeonamesNames;
    struct Key {
        quint32 offset; // into the pool
        quint32 city;
        quint16 length;
        quint16 flags;
    };
    static_assert(sizeof(Key) == 12);

    void addKey(const QString &folded, int city, quint16 flags);
    QStringView text(const Key &key) const { return QStringView(m_text + key.offset, key.length); }
    const Key *begin() const { return m_items; }
    const Key *end() const { return m_items + m_count; }
    // Points the views at the owned pool and keys.
    void own();

    // Built here: owned. Read from the cache: views into its bytes, which the names hold.
    QString m_pool;          // every folded name, back to back
    std::vector<Key> m_keys; // sorted by text
    const QChar *m_text = nullptr;
    qsizetype m_textSize = 0;
    const Key *m_items = nullptr;
    size_t m_count = 0;
};

// The part of the city index that no UI language changes: every city and every name it has in
// any language the database ships, folded and sorted for prefix search. Building it reads
// every catalogue (most of a second); it is stored in the cache folder and read back in a few
// milliseconds while the database's version stays the same.
class GeonamesNames {
public:
    enum class Origin { built, cache };

    // Read from `cacheFile` when it holds this version of the database, otherwise built and
    // written there (an empty path: no cache). A damaged or foreign file is built over.
    static std::shared_ptr<const GeonamesNames> load(const GeonamesDatabase &database,
                                                     const QString &cacheFile);
    static std::shared_ptr<const GeonamesNames> build(const GeonamesDatabase &database);
    // None when the file is missing, damaged, or of another version or format.
    static std::shared_ptr<const GeonamesNames> read(const QString &file,
                                                     const QByteArray &version);
    // The same from the file's bytes.
    static std::shared_ptr<const GeonamesNames> fromBytes(QByteArrayView data,
                                                          const QByteArray &version);
    // Written whole or not at all; false when it could not be.
    bool save(const QString &file) const;
    // Read from a file: its pages leave the process's memory (they stay in the system's file
    // cache) until a search reads them again.
    void release() const;

    // <the app's cache folder>/geonames-names.bin, or empty when there is no cache folder.
    static QString defaultCacheFile();

    Origin origin() const { return m_origin; }
    const QByteArray &version() const { return m_version; }
    int cityCount() const { return m_cityCount; }
    std::vector<GeonamesRecord> records() const;
    // The cities in GeonamesDatabase::toTsv form, one a line in the database's order.
    const QByteArray &cityLines() const { return m_cities; }
    // Every name of every city in every language; the database's names are `primary`.
    const GeonamesKeys &keys() const { return m_keys; }
    size_t keyCount() const { return m_keys.size(); }
    size_t memoryBytes() const;

    ~GeonamesNames();

private:
    // The file mapped (or, where it cannot be, read) and parsed.
    static std::shared_ptr<GeonamesNames> mapped(const QString &file, const QByteArray &version);
    // Checks the cache's bytes and points the cities and keys at them.
    static std::shared_ptr<GeonamesNames> parse(QByteArrayView data, const QByteArray &version);

    Origin m_origin = Origin::built;
    QByteArray m_version;
    QByteArray m_cities; // GeonamesDatabase::toTsv form (read from a file: over its bytes)
    int m_cityCount = 0;
    GeonamesKeys m_keys;
    // Where the bytes of a cache read back live: a read-only shared map of the file (file
    // pages, which the system can drop and read again), or a copy.
    std::unique_ptr<QFile> m_file;
    uchar *m_map = nullptr;
    qint64 m_mapSize = 0;
    QByteArray m_bytes;
};

// The offline city database (libgeonames, ~24,000 cities) with its name index and a spatial
// index, for one UI language. A city is found by every name the database knows for it, in any
// language; results carry the UI language's names (city, state and country) where the database
// has them. Building takes a moment: do it, and query it, off the UI thread. Safe to share
// between threads once built.
class GeonamesIndex {
public:
    struct City {
        QString name;    // in the UI language (English when it has none)
        QString state;   // in the UI language where the catalogue has it
        QString country; // likewise, else Qt's name of the territory in that language
        QString timezone;
        QString countryCode;
        double latitude = 0;
        double longitude = 0;
        quint32 population = 0;
    };

    // The index of the installed database for a UI language ("en", "ru", "pt_BR"), built on
    // first use and kept while anyone holds it (thread-safe). The names are cached in the
    // app's cache folder and shared by every language.
    static std::shared_ptr<const GeonamesIndex> forLanguage(const QString &language);
    // The installed database's city in `zone` at exactly that point, with its number in the
    // database and its names in the UI language; from the language's index where it is made,
    // otherwise from the one line of the names' cache, without making the index.
    static std::optional<std::pair<int, City>>
    installedCity(const QString &language, const QString &zone, double latitude, double longitude);

    // Builds an index of the installed database now, without a cache; `localeDir` holds
    // <lang>/LC_MESSAGES/geonames.mo.
    explicit GeonamesIndex(const QString &language,
                           const QString &localeDir = QStringLiteral("/usr/share/locale"));
    // An index of `database`, its names read from or written to `cacheFile` (empty: none).
    GeonamesIndex(const QString &language, const GeonamesDatabase &database,
                  const QString &cacheFile = {});
    // An index over names already loaded; `localeDir` gives the UI language's catalogue.
    GeonamesIndex(const QString &language, std::shared_ptr<const GeonamesNames> names,
                  const QString &localeDir);

    const QString &language() const { return m_language; }
    const std::vector<City> &cities() const { return m_cities; }
    const City *city(int index) const;
    const GeonamesNames &names() const { return *m_names; }

    // Cities with a name, or a later word of a name, that starts with what was typed. Case,
    // diacritics, punctuation and repeated spaces do not count, and "St"/"Saint", "Ft"/"Fort",
    // "Mt"/"Mount" are the same word. First the cities whose English or shown name matches,
    // or one of whose names in another language is exactly what was typed ("Wien"), most
    // populous first; then the ones found by a prefix of another language's name.
    std::vector<int> search(const QString &text, int limit) const;
    // The city closest to the point, if one lies within `maxKilometres`.
    std::optional<int> nearest(double latitude, double longitude, double maxKilometres) const;

    // Bytes the index holds on the heap (an estimate from its containers), its names included.
    size_t memoryBytes() const;

    // Lower case without diacritics, punctuation turned into single spaces, trimmed.
    static QString fold(QStringView text);
    // The folded text with "saint", "fort" and "mount" written short; `keepLast` leaves the last
    // word alone (it may be the start of a longer word).
    static QString shorten(const QString &folded, bool keepLast = false);
    // The main language of a country by its ISO code, as catalogue names to try in order.
    static QStringList nativeLanguages(const QString &countryCode);
    static double distanceKm(double lat1, double lon1, double lat2, double lon2);

private:
    struct Point {
        double x, y, z;
        int city;
    };

    void buildTree(int lo, int hi, int depth);
    void nearestIn(int lo, int hi, int depth, const double *target, int &best,
                   double &bestDistance) const;

    QString m_language;
    std::shared_ptr<const GeonamesNames> m_names;
    GeonamesKeys m_shown;       // the UI language's names where they are not the English ones
    std::vector<City> m_cities; // the database's order
    std::vector<Point> m_tree;  // implicit k-d tree over unit vectors
};

} // namespace hourlune
