#pragma once

#include <QString>
#include <optional>
#include <vector>

namespace hourlune {

// The offline city database (libgeonames, ~24,000 cities) loaded once into memory with a name
// index and a spatial index. Building takes a moment: do it, and query it, off the UI thread.
// Safe to share between threads once built.
class GeonamesIndex {
public:
    struct City {
        QString name;
        QString state;
        QString country;
        QString timezone;
        double latitude = 0;
        double longitude = 0;
        quint32 population = 0;
    };

    // Built on first use (thread-safe).
    static const GeonamesIndex &instance();

    const std::vector<City> &cities() const { return m_cities; }
    const City *city(int index) const;

    // Cities whose name, or a word of it, starts with `prefix` (case and accents ignored), most
    // populous first.
    std::vector<int> search(const QString &prefix, int limit) const;
    // The city closest to the point, if one lies within `maxKilometres`.
    std::optional<int> nearest(double latitude, double longitude, double maxKilometres) const;

    static QString fold(const QString &text);
    static double distanceKm(double lat1, double lon1, double lat2, double lon2);

private:
    GeonamesIndex();

    struct Key {
        QString text;
        int city;
    };
    struct Point {
        double x, y, z;
        int city;
    };

    void buildTree(int lo, int hi, int depth);
    void nearestIn(int lo, int hi, int depth, const double *target, int &best,
                   double &bestDistance) const;

    std::vector<City> m_cities; // the library's order
    std::vector<Key> m_keys;    // sorted by text
    std::vector<Point> m_tree;  // implicit k-d tree over unit vectors
};

} // namespace hourlune
