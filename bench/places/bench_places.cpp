// Prints the offline place index (first build, cache, load per UI language, memory) against its
// goals, latency figures of the place search, and those of the place store:
//   bench_places [iterations]
#include "features/places/data/repository/geonames_catalog.h"
#include "features/places/data/repository/geonames_index.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/place_local_storage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <memory>
#include <qcoro/qcorotask.h>
#include <thread>
#include <vector>

using namespace hourlune;

namespace {

// Shared by print() and main. Each report ends in Qt::endl, which flushes, so the lines already
// reported are out before a later qFatal ends the program.
QTextStream out(stdout);

struct Figures {
    double median = 0;
    double p99 = 0;
};

// Takes the samples by value, so sorting leaves the caller's list in its order. It needs at least
// one sample, as there is no element to return from an empty list. The index is cut down, not
// rounded: 500 samples give elements 250 and 495, while 5 samples give elements 2 and 4, so with
// few samples the p99 is simply the slowest one.
Figures figures(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    const auto at = [&samples](double q) {
        // The clamp matters for a q of 1, which would otherwise index one past the end.
        return samples[std::min(samples.size() - 1, size_t(q * double(samples.size())))];
    };
    return {at(0.5), at(0.99)};
}

// The width of 52 lines the figures up in a column. A text stream keeps its field width for every
// later write, so it goes back to 0 straight after the label, or each number and unit would be
// padded as well.
void print(const QString &what, const Figures &f, const QString &unit) {
    out << qSetFieldWidth(52) << Qt::left << what << qSetFieldWidth(0) << "median "
        << QString::number(f.median, 'f', 3) << ' ' << unit << "   p99 "
        << QString::number(f.p99, 'f', 3) << ' ' << unit << Qt::endl;
}

// Goes through nanoseconds to keep the fraction: elapsed() counts whole milliseconds and would
// give 0 for a search that takes 0.2 ms.
double msSince(const QElapsedTimer &timer) {
    return double(timer.nsecsElapsed()) / 1e6;
}

// Allocated heap, the blocks malloc maps on their own (large vectors) included.
size_t heapBytes() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

QString mib(size_t bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 2);
}

// CPU time of the calling thread: the machine may be busy with other work.
class CpuTimer {
public:
    CpuTimer() { clock_gettime(CLOCK_THREAD_CPUTIME_ID, &m_start); }
    // Reads the clock of whichever thread calls it, so the timer has to be made and read on the
    // same thread. That is why main makes its CpuTimers inside the worker lambdas.
    double ms() const {
        timespec now;
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        // The nanosecond part may be negative when a second has rolled over, and the sum still
        // holds: from 1.9 s to 2.1 s is 1000 - 800 = 200 ms.
        return double(now.tv_sec - m_start.tv_sec) * 1e3 +
               double(now.tv_nsec - m_start.tv_nsec) / 1e6;
    }

private:
    timespec m_start;
};

// Blocks the caller but keeps an event loop turning until the task is done, so a task that resumes
// through the event loop can finish. It therefore needs the QCoreApplication made at the top of
// main.
template <typename T> T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Pads the number to 21 digits, so ids differ but have equal length, and moves each place by
// 0.0001 degrees: number 999 lies at latitude 51.6071178.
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
    // Text that is not a number reads as 0 and is raised to 10, so the sample lists handed to
    // figures() are never empty.
    const int iterations = argc > 1 ? std::max(10, atoi(argv[1])) : 500;

    QElapsedTimer timer;
    // Lives until main returns and then deletes the folder. The first block writes the cache file
    // here and the loop over the languages reads it, so their order matters.
    const QTemporaryDir cacheDir;
    const QString cacheFile = cacheDir.filePath(QStringLiteral("geonames-names.bin"));
    const GeonamesDatabase database = GeonamesDatabase::installed();

    // The complete name index (every name in every catalogue) as a first start builds it, on a
    // worker thread, and the cache file it leaves.
    {
        // Declared outside the worker so that the index is still alive, and counted, when
        // heapAfter is read after the join.
        std::shared_ptr<const GeonamesNames> names;
        double builtMs = 0, builtCpuMs = 0, savedMs = 0;
        const size_t heapBefore = heapBytes();
        std::thread worker([&] {
            const CpuTimer cpu;
            QElapsedTimer t;
            t.start();
            names = GeonamesNames::build(database);
            builtMs = msSince(t);
            builtCpuMs = cpu.ms();
            // Restarted so that the time to write the cache stays out of the build time, which has
            // been taken already.
            t.restart();
            if (!names->save(cacheFile))
                qFatal("could not write %s", qPrintable(cacheFile));
            savedMs = msSince(t);
        });
        worker.join();
        const size_t heapAfter = heapBytes();
        out << "names built from the database (" << database.languages().size()
            << " catalogues, no cache): " << QString::number(builtMs, 'f', 1) << " ms ("
            << QString::number(builtCpuMs, 'f', 1) << " ms of CPU), " << names->keyCount()
            << " keys for " << names->cityCount() << " cities, heap held "
            << mib(heapAfter - heapBefore)
            << " MiB (the library keeps its own copy of the cities once read); cache written in "
            << QString::number(savedMs, 'f', 1) << " ms, "
            << mib(size_t(QFileInfo(cacheFile).size())) << " MiB   goal < 300 ms: "
            << (builtMs < 300 ? "met" : "NOT MET, so built once in the background and cached")
            << Qt::endl;
    }

    // What every later start does: the names from the cache, the display in a UI language.
    // These are the figures the goals are about.
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ru")}) {
        std::vector<double> wall, cpuMs, first;
        // Both are overwritten in every round, so the sizes printed below are those of the last
        // round, while the times are medians of all five.
        size_t held = 0, estimate = 0;
        for (int round = 0; round < 5; ++round) {
            const size_t heapBefore = heapBytes();
            // Local to the round: the index is freed before the next round reads heapBefore, so
            // each round measures one index only.
            std::unique_ptr<GeonamesIndex> built;
            double builtMs = 0, builtCpuMs = 0, firstMs = 0;
            std::thread worker([&] {
                const CpuTimer cpu;
                QElapsedTimer t;
                t.start();
                built = std::make_unique<GeonamesIndex>(language, database, cacheFile);
                builtMs = msSince(t);
                builtCpuMs = cpu.ms();
                // The first keystroke's query reads the names' pages back from the file.
                built->search(QStringLiteral("Lon"), GeonamesLocationsRepository::kSearchLimit);
                // The timer is not restarted after the build, so this figure is making the index
                // plus the first query, not the query alone.
                firstMs = msSince(t);
            });
            worker.join();
            // An index that made its names any other way would put times of a different path under
            // the cache's label, so the run ends here.
            if (built->names().origin() != GeonamesNames::Origin::cache)
                qFatal("the cache was not used");
            // Taken after the query, so whatever the first search leaves allocated counts towards
            // the memory goal too.
            held = heapBytes() - heapBefore;
            estimate = built->memoryBytes();
            wall.push_back(builtMs);
            cpuMs.push_back(builtCpuMs);
            first.push_back(firstMs);
        }
        const double p50 = figures(wall).median;
        out << "index from the cache (" << language
            << ", worker thread, median of 5): " << QString::number(p50, 'f', 1) << " ms ("
            << QString::number(figures(cpuMs).median, 'f', 1) << " ms of CPU), heap held "
            << mib(held) << " MiB (containers " << mib(estimate) << " MiB)   goals: < 300 ms "
            << (p50 < 300 ? "met" : "NOT MET") << ", < 16 MiB "
            << (held < 16u * 1024 * 1024 ? "met" : "NOT MET") << Qt::endl;
        const double firstP50 = figures(first).median;
        out << "first query with the index made for it (" << language
            << ", median of 5): " << QString::number(firstP50, 'f', 1) << " ms   goal: < 50 ms "
            << (firstP50 < 50 ? "met" : "NOT MET") << Qt::endl;
    }

    const auto held = GeonamesIndex::forLanguage(QStringLiteral("ru"));
    // Refers to what `held` points at, so `held` has to stay in scope until the nearest-city block
    // further down is done.
    const GeonamesIndex &index = *held;

    const QStringList prefixes{QStringLiteral("L"),
                               QStringLiteral("Lon"),
                               QStringLiteral("San"),
                               QStringLiteral("Москва"),
                               QStringLiteral("St Petersburg"),
                               QStringLiteral("munchen"),
                               QStringLiteral("Adelaide"),
                               QStringLiteral("Wien"),
                               QStringLiteral("北京"),
                               QStringLiteral("Paris"),
                               QStringLiteral("a")};
    double worstMedian = 0;
    for (const QString &prefix : prefixes) {
        std::vector<double> samples;
        size_t hits = 0;
        for (int i = 0; i < iterations; ++i) {
            timer.restart();
            // The list of hits is a temporary that dies at the end of this statement, so each
            // sample includes freeing it as well as building it.
            hits = index.search(prefix, GeonamesLocationsRepository::kSearchLimit).size();
            samples.push_back(msSince(timer));
        }
        print(QStringLiteral("search \"%1\" (%2 hits), index").arg(prefix).arg(hits),
              figures(samples), QStringLiteral("ms"));
        // The goal is judged by the slowest prefix, so that one slow query cannot hide among many
        // quick ones.
        worstMedian = std::max(worstMedian, figures(samples).median);
    }
    out << "query p50, worst of the above: " << QString::number(worstMedian, 'f', 3)
        << " ms   goal: < 1 ms " << (worstMedian < 1 ? "met" : "NOT MET") << Qt::endl;

    // The whole path the search screen takes: a worker thread and back to the event loop.
    GeonamesLocationsRepository repository(QStringLiteral("ru"));
    for (const QString &prefix : prefixes) {
        std::vector<double> samples;
        // Capped at 200, as each pass waits for a whole round trip: the default of 500 iterations
        // gives 200 samples per prefix here, an argument of 50 gives 50.
        for (int i = 0; i < std::min(iterations, 200); ++i) {
            timer.restart();
            run(repository.search(prefix));
            samples.push_back(msSince(timer));
        }
        print(QStringLiteral("search \"%1\", client (p50 = median)").arg(prefix), figures(samples),
              QStringLiteral("ms"));
    }

    {
        // A fixed seed gives the same points on every run, so figures from two runs can be
        // compared.
        QRandomGenerator random(7);
        std::vector<double> samples;
        int found = 0;
        const int points = iterations * 20;
        for (int i = 0; i < points; ++i) {
            // bounded() leaves out its upper end, so latitudes run from -90 up to but not
            // including 90, and longitudes likewise from -180 to 180.
            const double lat = random.bounded(180.0) - 90.0;
            const double lon = random.bounded(360.0) - 180.0;
            timer.restart();
            found +=
                index.nearest(lat, lon, GeonamesLocationsRepository::kMaxCityDistanceKm) ? 1 : 0;
            // Divided by 1e3 for microseconds, in place of msSince(), to match the "us" unit
            // printed below.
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
        // With 20 samples the median is element 10 and the p99 element 19, the slowest. All rounds
        // use one file, so the first save creates it and the later ones replace its contents.
        for (int i = 0; i < 20; ++i) {
            timer.restart();
            {
                // The inner braces end the store and its QSettings before the clock is read.
                // QSettings writes what is still pending when it is destroyed, so the sample holds
                // the write to disk.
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
            // Checked after the sample is taken, so it costs the figure nothing. It compares the
            // number of places, not their contents.
            if (read.size() != places.size())
                qFatal("read back %lld places", qlonglong(read.size()));
        }
        print(QStringLiteral("save 1,000 places (to disk)"), figures(saves), QStringLiteral("ms"));
        print(QStringLiteral("load 1,000 places (from disk)"), figures(loads),
              QStringLiteral("ms"));
    }
    return 0;
}
