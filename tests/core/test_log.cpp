/*
 * Exercises the process-wide Log: which calls reach observers, how many entries are kept, and how
 * entries made on another thread are delivered. All the tests share Log::instance(), so each
 * starts from a cleared log and its expected counts are absolute. Observers and slots refer to
 * objects on the test's stack, so they must be detached before those objects go away.
 */
#include "features/diagnostics/log.h"
#include "shared/errors/failure.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <memory>

using namespace hourlune;

namespace {
// Counts the two callbacks separately, so a test can tell which one a given exception type was
// routed to.
struct Recorder : LogObserver {
    int errors = 0;
    int exceptions = 0;
    void onError(const LogEntry &) override { ++errors; }
    void onException(const LogEntry &) override { ++exceptions; }
};
} // namespace

class TestLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Log::instance().clear(); }

    void handledFailuresReachObserversOnceAndLinesNever() {
        Recorder recorder;
        Log::instance().addObserver(&recorder);
        Log::instance().log("plain");
        Log::instance().warning("careful");
        Log::instance().error("bad", std::make_exception_ptr(Failure("inner")));
        // Even error() with an exception attached stays a plain line; only handle() notifies
        // observers.
        QCOMPARE(recorder.errors + recorder.exceptions, 0);

        Log::instance().handle(std::make_exception_ptr(Failure("network down")));
        Log::instance().handle(std::make_exception_ptr(ProgrammingError("broken")));
        // A Failure goes to onException and a ProgrammingError to onError, once each.
        QCOMPARE(recorder.exceptions, 1);
        QCOMPARE(recorder.errors, 1);
        // Three direct lines plus two handled failures make five entries, so index 3 is the first
        // handled one.
        QCOMPARE(Log::instance().entries().size(), size_t(5));
        QCOMPARE(Log::instance().entries()[3].kind, LogEntry::Kind::Exception);
        QCOMPARE(Log::instance().entries()[3].errorText, QStringLiteral("network down"));
        Log::instance().removeObserver(&recorder);
    }

    void keepsTheNewestThousand() {
        // Messages run from 0 to kCapacity + 4; the five oldest, 0 to 4, are dropped and "5" comes
        // first.
        for (int i = 0; i < Log::kCapacity + 5; ++i)
            Log::instance().log(QString::number(i));
        QCOMPARE(Log::instance().entries().size(), size_t(Log::kCapacity));
        QCOMPARE(Log::instance().entries().front().message, QStringLiteral("5"));
    }

    // Workers log too: their entries and reports arrive on the log's own thread, whole.
    void entriesFromWorkersArriveOnTheLogsThread() {
        Recorder recorder;
        Log::instance().addObserver(&recorder);
        std::atomic<int> added{0};
        // Using this as the context object ties the lambda to the test's thread. A failed QCOMPARE
        // returns from the lambda alone, skipping the increment, so the total below falls short
        // too.
        QObject::connect(&Log::instance(), &Log::entryAdded, this, [&] {
            QCOMPARE(QThread::currentThread(), thread());
            ++added;
        });
        std::unique_ptr<QThread> worker(QThread::create([] {
            for (int i = 0; i < 100; ++i)
                Log::instance().log(QStringLiteral("worker %1").arg(i));
            Log::instance().handle(std::make_exception_ptr(Failure("from a worker")));
        }));
        worker->start();
        // wait() blocks without running this thread's event loop, so queued deliveries arrive
        // during QTRY_COMPARE, which processes events.
        QVERIFY(worker->wait(5000));
        // 100 log lines plus one handled failure.
        QTRY_COMPARE(added.load(), 101);
        QCOMPARE(recorder.exceptions, 1);
        QCOMPARE(Log::instance().entries().front().message, QStringLiteral("worker 0"));
        QCOMPARE(Log::instance().entries().back().errorText, QStringLiteral("from a worker"));
        // The lambda holds references to locals while this outlives the function, so the
        // connection has to be cut here.
        QObject::disconnect(&Log::instance(), &Log::entryAdded, this, nullptr);
        Log::instance().removeObserver(&recorder);
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
