// Starts `hourlune` several times and prints, for each run and as a median, the time from
// starting the process to the first frame of its popover, the resident memory once it has
// settled, and how many place maps were made for QML over the run. Runs against a private home,
// runtime folder (a running Hourlune does not take the starts over) and environment file, with
// `--places N` stored places (none by default); offscreen unless DISPLAY is set.
//   bench_startup [runs=5] [settle seconds=3] [path to hourlune] [--places N]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Gives -1 when the process has no status file or the file has no VmRSS line, as for a process
// that has ended.
long residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // The six characters cut off are the label: "VmRSS:   51200 kB" becomes "51200 kB" and
        // then 51200.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// `count` stored places, as a user who has used the app a while has them: the zones of twenty
// cities over and over, each with an id of its own.
void writePlaces(const QString &folder, int count) {
    // Each row is name, description and time zone. The row count must stay in step with the `i %
    // 20` below, which would miss added rows or run past the end if some were removed.
    static const char *const cities[][3] = {
        {"London", "England, United Kingdom", "Europe/London"},
        {"Tokyo", "Tokyo, Japan", "Asia/Tokyo"},
        {"New York", "NY, United States", "America/New_York"},
        {"Kathmandu", "Bagmati, Nepal", "Asia/Kathmandu"},
        {"Adelaide", "SA, Australia", "Australia/Adelaide"},
        {"St. John's", "NL, Canada", "America/St_Johns"},
        {"Mumbai", "Maharashtra, India", "Asia/Kolkata"},
        {"Berlin", "Berlin, Germany", "Europe/Berlin"},
        {"Sao Paulo", "SP, Brazil", "America/Sao_Paulo"},
        {"Los Angeles", "CA, United States", "America/Los_Angeles"},
        {"Moscow", "Moscow, Russia", "Europe/Moscow"},
        {"Reykjavik", "Capital Region, Iceland", "Atlantic/Reykjavik"},
        {"Auckland", "Auckland, New Zealand", "Pacific/Auckland"},
        {"Chatham", "Chatham Islands, New Zealand", "Pacific/Chatham"},
        {"Honolulu", "HI, United States", "Pacific/Honolulu"},
        {"Dubai", "Dubai, United Arab Emirates", "Asia/Dubai"},
        {"Caracas", "Capital District, Venezuela", "America/Caracas"},
        {"Singapore", "Singapore", "Asia/Singapore"},
        {"Cairo", "Cairo, Egypt", "Africa/Cairo"},
        {"Yangon", "Yangon, Myanmar", "Asia/Yangon"}};
    QStringList stored;
    for (int i = 0; i < count; ++i) {
        const auto &c = cities[i % 20];
        // The number in the id keeps places of the same city apart: place 7 is "bench007___" and
        // 21 x's, and place 27 is the same city under "bench027___". Past 999 the number just
        // grows wider.
        const QJsonObject place{
            {QStringLiteral("id"), QStringLiteral("bench%1___%2")
                                       .arg(i, 3, 10, QLatin1Char('0'))
                                       .arg(QString(21, QLatin1Char('x')))},
            {QStringLiteral("name"), QString::fromUtf8(c[0])},
            {QStringLiteral("timezone"),
             QJsonObject{{QStringLiteral("location"), QString::fromUtf8(c[2])}}},
            {QStringLiteral("address"),
             QJsonObject{{QStringLiteral("name"), QString::fromUtf8(c[0])},
                         {QStringLiteral("description"), QString::fromUtf8(c[1])},
                         {QStringLiteral("country"), QString()}}},
            {QStringLiteral("location"),
             QJsonObject{{QStringLiteral("longitude"), 0.0}, {QStringLiteral("latitude"), 0.0}}}};
        stored.append(QString::fromUtf8(QJsonDocument(place).toJson(QJsonDocument::Compact)));
    }
    // Written out at the latest when `settings` is destroyed on return, so the file is complete
    // before main starts the first process.
    QSettings settings(folder + QStringLiteral("/Hourlune.conf"), QSettings::IniFormat);
    settings.setValue(QStringLiteral("places"), stored);
}

// Sorts a copy. An even count gives the upper of the two middle values, so 1, 2, 3, 4 gives 3, and
// an empty list, as after 0 runs, gives zero.
template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    int places = 0;
    const qsizetype placesAt = args.indexOf(QStringLiteral("--places"));
    if (placesAt > 0 && placesAt + 1 < args.size()) {
        places = args[placesAt + 1].toInt();
        // Takes out the option and its number so that the others keep their positions: "5 --places
        // 100 2" still reads as 5 runs and 2 seconds to settle.
        args.remove(placesAt, 2);
    }
    const int runs = args.size() > 1 ? args[1].toInt() : 5;
    const int settle = args.size() > 2 ? args[2].toInt() : 3;
    const QString program = args.size() > 3 ? args[3] : QStringLiteral(HOURLUNE_EXECUTABLE);

    QTemporaryDir scratch;
    QFile env(scratch.filePath(QStringLiteral("env")));
    env.open(QIODevice::WriteOnly);
    env.write("GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n");
    env.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All four point at one folder that lasts for the whole benchmark, so later runs find whatever
    // the first one stored there.
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), scratch.path());
    const QString runtime = scratch.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    // A runtime folder must be open to its owner alone, and mkpath leaves the permissions to the
    // umask, so they are set explicitly.
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    if (places > 0)
        writePlaces(scratch.filePath(QStringLiteral("Hourlune")), places);
    environment.insert(QStringLiteral("HOURLUNE_ENV_FILE"), env.fileName());
    environment.insert(QStringLiteral("HOURLUNE_BENCH"), QStringLiteral("1"));
    // Without a display this replaces even a QT_QPA_PLATFORM set by the caller.
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<qint64> frames;
    std::vector<long> memory;
    std::vector<long long> maps;
    for (int run = 1; run <= runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        // Started before the process is, so that creating the process counts towards the first
        // frame.
        clock.start();
        process.start(program, {});
        if (!process.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return 1;
        }
        qint64 firstFrame = -1;
        while (firstFrame < 0 && clock.elapsed() < 30000) {
            // The wait returns as soon as output arrives, so 100 ms is not the precision of the
            // figure. A timeout alone only means another turn; the loop gives up early when there
            // is no output and the process has ended.
            if (!process.waitForReadyRead(100) && process.state() != QProcess::Running)
                break;
            // Reading empties the buffer, so the search for the place map count further down sees
            // only what is printed after this point.
            if (process.readAllStandardOutput().contains("first-frame"))
                firstFrame = clock.elapsed();
        }
        if (firstFrame < 0) {
            std::fprintf(stderr, "run %d: no first frame (%s)\n", run,
                         process.readAllStandardError().constData());
            // The process may still be running after 30 seconds without a frame, so it is ended
            // and waited for before its QProcess is destroyed.
            process.kill();
            process.waitForFinished();
            return 1;
        }
        QThread::sleep(settle);
        // Has to come before terminate(), while the process still has its memory to report.
        const long rss = residentKiB(process.processId());
        // Asks the process to quit, which leaves it time to print its last lines; it is killed
        // only if it is still there after 5 seconds.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
        // Stays -1 when the process printed no count. If it printed several, the last one stands.
        long long made = -1;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n')) {
            if (line.startsWith("qml-place-maps "))
                made = line.mid(15).toLongLong();
        }
        frames.push_back(firstFrame);
        memory.push_back(rss);
        maps.push_back(made);
        std::printf("run %d: first frame %lld ms, resident %.1f MiB, place maps for QML %lld\n",
                    run, static_cast<long long>(firstFrame), rss / 1024.0, made);
    }
    // Each median is taken by itself, so the three figures may come from different runs.
    std::printf("median (%d places): first frame %lld ms, resident %.1f MiB, place maps for QML "
                "%lld\n",
                places, static_cast<long long>(median(frames)), median(memory) / 1024.0,
                median(maps));
    return 0;
}
