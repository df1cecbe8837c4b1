#pragma once

#include <QString>
#include <QStringView>
#include <memory>
#include <optional>
#include <vector>

namespace hourlune {

// The offline city database (libgeonames, ~24,000 cities) loaded into memory with a name index
// and a spatial index, for one UI language. A city is found by its English name, by its name in
// the UI language and by its native name (the main language of its country); results carry the
// UI language's names. Building takes a moment: do it, and query it, off the UI thread. Safe to
// share between threads once built.
class GeonamesIndex {
public:
    struct City {
        QString name;    // in the UI language (English when it has none)
        QString state;   // in the UI language where the catalogue has it
        QString country; // likewise
        QString timezone;
        QString countryCode;
        double latitude = 0;
        double longitude = 0;
        quint32 population = 0;
    };

    // The index for a UI language ("en", "ru", "pt_BR"), built on first use and kept while
    // anyone holds it (thread-safe).
    static std::shared_ptr<const GeonamesIndex> forLanguage(const QString &language);

    // Builds an index now; `localeDir` holds <lang>/LC_MESSAGES/geonames.mo.
    explicit GeonamesIndex(const QString &language,
                           const QString &localeDir = QStringLiteral("/usr/share/locale"));

    const QString &language() const { return m_language; }
    const std::vector<City> &cities() const { return m_cities; }
    const City *city(int index) const;

    // Cities with a name, or a later word of a name, that starts with what was typed, most
    // populous first. Case, diacritics, punctuation and repeated spaces do not count, and
    // "St"/"Saint", "Ft"/"Fort", "Mt"/"Mount" are the same word.
    std::vector<int> search(const QString &text, int limit) const;
    // The city closest to the point, if one lies within `maxKilometres`.
    std::optional<int> nearest(double latitude, double longitude, double maxKilometres) const;

    // Bytes the index holds on the heap (an estimate from its containers).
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
    struct Key {
        quint32 offset; // into m_pool
        quint16 length;
        qint32 city;
    };
    struct Point {
        double x, y, z;
        int city;
    };

    void addNames(int city, const QStringList &names);
    void addKey(const QString &folded, int city);
    QStringView keyText(const Key &key) const {
        return QStringView(m_pool).mid(key.offset, key.length);
    }
    void collect(const QString &prefix, std::vector<int> &found) const;
    void buildTree(int lo, int hi, int depth);
    void nearestIn(int lo, int hi, int depth, const double *target, int &best,
                   double &bestDistance) const;

    QString m_language;
    std::vector<City> m_cities; // the library's order
    QString m_pool;             // every folded name, back to back
    std::vector<Key> m_keys;    // sorted by text
    std::vector<Point> m_tree;  // implicit k-d tree over unit vectors
};

} // namespace hourlune
