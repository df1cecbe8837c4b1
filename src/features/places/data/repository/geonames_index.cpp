#include "features/places/data/repository/geonames_index.h"

#pragma push_macro("signals")
#undef signals
#include <geonames.h>
#pragma pop_macro("signals")

#include <algorithm>
#include <cmath>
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

} // namespace

const GeonamesIndex &GeonamesIndex::instance() {
    static const GeonamesIndex index;
    return index;
}

GeonamesIndex::GeonamesIndex() {
    const int count = geonames_get_n_cities();
    m_cities.reserve(count);
    for (int i = 0; i < count; ++i) {
        GeonamesCity *raw = geonames_get_city(i);
        if (!raw)
            continue;
        City city;
        city.name = QString::fromUtf8(geonames_city_get_name(raw));
        city.state = QString::fromUtf8(geonames_city_get_state(raw));
        city.country = QString::fromUtf8(geonames_city_get_country(raw));
        city.timezone = QString::fromUtf8(geonames_city_get_timezone(raw));
        city.latitude = geonames_city_get_latitude(raw);
        city.longitude = geonames_city_get_longitude(raw);
        city.population = geonames_city_get_population(raw);
        geonames_city_free(raw);
        m_cities.push_back(std::move(city));
    }

    for (int i = 0; i < int(m_cities.size()); ++i) {
        const QString folded = fold(m_cities[i].name);
        m_keys.push_back({folded, i});
        // Every later word as well, so "york" finds "New York".
        for (int at = 1; at < folded.size(); ++at) {
            const QChar before = folded[at - 1];
            if ((before == QLatin1Char(' ') || before == QLatin1Char('-')) && folded[at] != before)
                m_keys.push_back({folded.mid(at), i});
        }
        Point point{0, 0, 0, i};
        double v[3];
        unitVector(m_cities[i].latitude, m_cities[i].longitude, v);
        point.x = v[0];
        point.y = v[1];
        point.z = v[2];
        m_tree.push_back(point);
    }
    std::sort(m_keys.begin(), m_keys.end(),
              [](const Key &a, const Key &b) { return a.text < b.text; });
    buildTree(0, int(m_tree.size()), 0);
}

const GeonamesIndex::City *GeonamesIndex::city(int index) const {
    return index >= 0 && index < int(m_cities.size()) ? &m_cities[index] : nullptr;
}

QString GeonamesIndex::fold(const QString &text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString folded;
    folded.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        if (c.category() != QChar::Mark_NonSpacing)
            folded.append(c);
    }
    return folded.toCaseFolded().simplified();
}

std::vector<int> GeonamesIndex::search(const QString &prefix, int limit) const {
    const QString key = fold(prefix);
    if (key.isEmpty() || limit <= 0)
        return {};
    auto it = std::lower_bound(m_keys.begin(), m_keys.end(), key,
                               [](const Key &a, const QString &b) { return a.text < b; });
    std::vector<int> found;
    for (; it != m_keys.end() && it->text.startsWith(key); ++it)
        found.push_back(it->city);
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
