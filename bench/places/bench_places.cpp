// Prints latency figures of the offline place search and of the place store:
//   bench_places [iterations]
#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <malloc.h>
#include <memory>
#include <qcoro/qcorotask.h>
#include <thread>
#include <vector>

using namespace hourlune;

namespace {

QTextStream out(stdout);

struct Figures {
    double median = 0;
    double p99 = 0;
};

Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double q) {
        return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
    };
    return {at(0.5), at(0.99)};
}

void print(const QString &what, const Figures &f, const QString &unit) {
    out << qSetFieldWidth(52) << Qt::left << what << qSetFieldWidth(0) << "median "
        << QString::number(f.median, 'f', 3) << ' ' << unit << "   p99 "
        << QString::number(f.p99, 'f', 3) << ' ' << unit << Qt::endl;
}

double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

template <typename T> T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

Place samplePlace(int i) {
    return Place(
        QStringLiteral("ChIJdd4hrwug2EcRmSrV3Vo6llI___%1").arg(i, 21, 10, QLatin1Char('0')),
        QStringLiteral("City %1").arg(i),
        LocationAddress{QStringLiteral("City %1").arg(i), QStringLiteral("Region, Country"), {}},
        Timezone(QStringLiteral("Europe/London")),
        LocationPoint{51.5072178 + i * 1e-4, -0.1275862 - i * 1e-4});
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 500;

    QElapsedTimer timer;
    // The index as the app builds it: on a worker thread, for a UI language. The heap it keeps
    // is what malloc still holds once building is over (the catalogues are unmapped by then).
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru")}) {
        double builtMs = 0;
        size_t estimate = 0, cities = 0;
        const size_t heapBefore = mallinfo2().uordblks;
        std::unique_ptr<GeonamesIndex> built;
        std::thread worker([&] {
            QElapsedTimer t;
            t.start();
            built = std::make_unique<GeonamesIndex>(language);
            builtMs = msSince(t);
        });
        worker.join();
        const size_t heapAfter = mallinfo2().uordblks;
        estimate = built->memoryBytes();
        cities = built->cities().size();
        out << "index build (" << language
            << ", worker thread): " << QString::number(builtMs, 'f', 1) << " ms for " << cities
            << " cities; heap held "
            << QString::number(double(heapAfter - heapBefore) / (1024.0 * 1024.0), 'f', 2)
            << " MiB (containers " << QString::number(double(estimate) / (1024.0 * 1024.0), 'f', 2)
            << " MiB)" << Qt::endl;
    }

    const auto held = GeonamesIndex::forLanguage(QStringLiteral("ru"));
    const GeonamesIndex &index = *held;

    const QStringList prefixes{
        QStringLiteral("L"),       QStringLiteral("Lon"),           QStringLiteral("San"),
        QStringLiteral("Москва"),  QStringLiteral("St Petersburg"), QStringLiteral("munchen"),
        QStringLiteral("Adelaide")};
    for (const QString &prefix : prefixes) {
        std::vector<double> samples;
        size_t hits = 0;
        for (int i = 0; i < iterations; ++i) {
            timer.restart();
            hits = index.search(prefix, GeonamesLocationsRepository::kSearchLimit).size();
            samples.push_back(msSince(timer));
        }
        print(QStringLiteral("search \"%1\" (%2 hits), index").arg(prefix).arg(hits),
              figures(samples), QStringLiteral("ms"));
    }

    // The whole path the search screen takes: a worker thread and back to the event loop.
    GeonamesLocationsRepository repository(QStringLiteral("ru"));
    for (const QString &prefix : prefixes) {
        std::vector<double> samples;
        for (int i = 0; i < std::min(iterations, 200); ++i) {
            timer.restart();
            run(repository.search(prefix));
            samples.push_back(msSince(timer));
        }
        print(QStringLiteral("search \"%1\", client (p50 = median)").arg(prefix), figures(samples),
              QStringLiteral("ms"));
    }

    {
        QRandomGenerator random(7);
        std::vector<double> samples;
        int found = 0;
        const int points = iterations * 20;
        for (int i = 0; i < points; ++i) {
            const double lat = random.bounded(180.0) - 90.0;
            const double lon = random.bounded(360.0) - 180.0;
            timer.restart();
            found +=
                index.nearest(lat, lon, GeonamesLocationsRepository::kMaxCityDistanceKm) ? 1 : 0;
            samples.push_back(double(timer.nsecsElapsed()) / 1e3);
        }
        print(QStringLiteral("nearest city, %1 random points (%2 near one)").arg(points).arg(found),
              figures(samples), QStringLiteral("us"));
    }

    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("places.ini"));
        QList<PlaceEntity> places;
        for (int i = 0; i < 1000; ++i)
            places.append(samplePlace(i));
        std::vector<double> saves, loads;
        for (int i = 0; i < 20; ++i) {
            timer.restart();
            {
                PlaceLocalStorageRepository store(
                    std::make_unique<QSettings>(path, QSettings::IniFormat));
                run(store.savePlaces(places));
            }
            saves.push_back(msSince(timer));
            timer.restart();
            PlaceLocalStorageRepository store(
                std::make_unique<QSettings>(path, QSettings::IniFormat));
            const auto read = run(store.getPlaces());
            loads.push_back(msSince(timer));
            if (read.size() != places.size())
                qFatal("read back %lld places", qlonglong(read.size()));
        }
        print(QStringLiteral("save 1,000 places (to disk)"), figures(saves), QStringLiteral("ms"));
        print(QStringLiteral("load 1,000 places (from disk)"), figures(loads),
              QStringLiteral("ms"));
    }
    return 0;
}
