// Starts `hourlune` several times and prints, for each run and as a median, the time from
// starting the process to the first frame of its popover and the resident memory once it has
// settled. Runs against a private home and environment file; offscreen unless DISPLAY is set.
//   bench_startup [runs=5] [settle seconds=3] [path to hourlune]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {
// Returns -1 when the status file cannot be opened or has no VmRSS line, for instance once the
// process has gone.
long residentKiB(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        // A line such as "VmRSS:   51200 kB" loses its six-character label and the blanks around
        // it, and the first word left, 51200, is the figure.
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

// With an even count this takes the upper of the two middle values: element 2 of 4. An empty
// vector gives zero.
template <typename T> T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? T{} : values[values.size() / 2];
}
} // namespace

int main(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // An argument that is not a number reads as 0; the loop then never runs and the medians print
    // as zero.
    const int runs = args.size() > 1 ? args[1].toInt() : 5;
    const int settle = args.size() > 2 ? args[2].toInt() : 3;
    const QString program = args.size() > 3 ? args[3] : QStringLiteral(HOURLUNE_EXECUTABLE);

    // All runs share this directory as their home, so later runs start with whatever earlier ones
    // left there.
    QTemporaryDir scratch;
    QFile env(scratch.filePath(QStringLiteral("env")));
    env.open(QIODevice::WriteOnly);
    env.write("GOOGLE_MAP_API_KEY=\nUPDATER_STATIC_URL=\n");
    // Closing flushes the text to disk before the first child process can read it.
    env.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        environment.insert(QString::fromLatin1(name), scratch.path());
    environment.insert(QStringLiteral("HOURLUNE_ENV_FILE"), env.fileName());
    environment.insert(QStringLiteral("HOURLUNE_BENCH"), QStringLiteral("1"));
    if (!environment.contains(QStringLiteral("DISPLAY")))
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    std::vector<qint64> frames;
    std::vector<long> memory;
    for (int run = 1; run <= runs; ++run) {
        QProcess process;
        process.setProcessEnvironment(environment);
        QElapsedTimer clock;
        // Started before the process, so the time to launch it is part of the result.
        clock.start();
        process.start(program, {});
        if (!process.waitForStarted(10000)) {
            std::fprintf(stderr, "cannot start %s\n", qPrintable(program));
            return 1;
        }
        qint64 firstFrame = -1;
        while (firstFrame < 0 && clock.elapsed() < 30000) {
            // The wait returns as soon as output arrives, so its 100 ms limit does not round the
            // measured time. The loop ends early only if nothing came and the process is no longer
            // running.
            if (!process.waitForReadyRead(100) && process.state() != QProcess::Running)
                break;
            if (process.readAllStandardOutput().contains("first-frame"))
                firstFrame = clock.elapsed();
        }
        // Reached both after the 30 s limit and after an early exit; either ends the whole
        // benchmark, without medians.
        if (firstFrame < 0) {
            std::fprintf(stderr, "run %d: no first frame (%s)\n", run,
                         process.readAllStandardError().constData());
            process.kill();
            process.waitForFinished();
            return 1;
        }
        QThread::sleep(settle);
        const long rss = residentKiB(process.processId());
        // Asks the process to quit and kills it after 5 s. Waiting for the end in both cases keeps
        // one run from overlapping the next.
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
        }
        frames.push_back(firstFrame);
        memory.push_back(rss);
        std::printf("run %d: first frame %lld ms, resident %.1f MiB\n", run,
                    static_cast<long long>(firstFrame), rss / 1024.0);
    }
    // The two medians are taken separately and may come from different runs. Memory is kept in
    // KiB, so 51200 prints as 50.0 MiB.
    std::printf("median: first frame %lld ms, resident %.1f MiB\n",
                static_cast<long long>(median(frames)), median(memory) / 1024.0);
    return 0;
}
