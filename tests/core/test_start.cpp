/*
 * Drives runStartup with fake steps that write their names into a list, then checks the order, the
 * effect of a failing background step and the effect of a failing environment step. Failures that
 * nobody awaits arrive through the uncaught handler, which each test points at its own Recorder.
 * That handler is global and captures the Recorder by reference, so each test replaces it with an
 * empty one before returning.
 */
#include "features/diagnostics/log.h"
#include "features/diagnostics/uncaught.h"
#include "main/start.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QtTest>
#include <qcoro/qcorotimer.h>

using namespace hourlune;

namespace {
struct Recorder {
    QStringList steps;
    QStringList reported;

    // The name is recorded before the throw, so a failing step still shows up in steps. The
    // closure keeps a pointer to this Recorder, which must outlive it.
    std::function<void()> sync(const QString &name, bool fail = false) {
        return [this, name, fail] {
            steps << name;
            if (fail)
                throw Failure(name + QStringLiteral(" failed"));
        };
    }
    // A step that is started and not awaited; it fails after a turn of the event loop.
    std::function<QCoro::Task<>()> async(const QString &name, bool fail = false) {
        // A lambda coroutine reads its captures from the closure object, not from its own frame.
        // The std::function must therefore stay alive until the step has resumed and finished.
        return [this, name, fail]() -> QCoro::Task<> {
            steps << name;
            // Suspending hands control back, so later steps can record their names before this one
            // adds " done".
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            steps << name + QStringLiteral(" done");
            if (fail)
                throw Failure(name + QStringLiteral(" failed"));
        };
    }
    // failEnv breaks the single synchronous env step, while failAsync breaks all three background
    // steps at once, which gives three reports.
    StartSteps all(bool failEnv = false, bool failAsync = false) {
        StartSteps steps;
        steps.initErrorReporting = sync(QStringLiteral("errorReporting"));
        steps.processTimezones = async(QStringLiteral("timezones"), failAsync);
        steps.loadEnv = sync(QStringLiteral("env"), failEnv);
        steps.checkUpdates = async(QStringLiteral("updates"), failAsync);
        steps.setupBlocObserver = sync(QStringLiteral("observer"));
        steps.setupLaunchAtStart = async(QStringLiteral("launchAtStart"), failAsync);
        steps.runApp = sync(QStringLiteral("ui"));
        return steps;
    }
};
} // namespace

class TestStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { Log::instance().clear(); }

    void runsTheStepsInOrder() {
        Recorder recorder;
        setUncaughtHandler([&](std::exception_ptr e, const QString &) {
            recorder.reported << describeException(e);
        });
        // await() yields true when start-up ran through to the UI and false when it was stopped.
        QVERIFY(test::await(runStartup(recorder.all())));
        // The unawaited steps start in order and the UI does not wait for them.
        QCOMPARE(recorder.steps, (QStringList{"errorReporting", "timezones", "env", "updates",
                                              "observer", "launchAtStart", "ui"}));
        // Seven names plus three " done" marks make ten. Waiting for them also lets the background
        // steps finish while the Recorder still exists.
        QTRY_COMPARE(recorder.steps.size(), 10);
        QVERIFY(recorder.reported.isEmpty());
        setUncaughtHandler({});
    }

    void unawaitedFailuresAreReportedAndDoNotStopStartUp() {
        Recorder recorder;
        setUncaughtHandler([&](std::exception_ptr e, const QString &) {
            recorder.reported << describeException(e);
        });
        QVERIFY(test::await(runStartup(recorder.all(false, true))));
        QVERIFY(recorder.steps.contains(QStringLiteral("ui")));
        // The background steps throw only after their 10 ms sleep, by which time "ui" is already
        // recorded; QTRY_COMPARE keeps the event loop turning until all three reports are in.
        QTRY_COMPARE(recorder.reported.size(), 3);
        QVERIFY(recorder.reported.contains(QStringLiteral("updates failed")));
        const auto &entries = Log::instance().entries();
        // Besides reaching the handler, each background failure leaves one Error entry in the log.
        QCOMPARE(std::count_if(entries.begin(), entries.end(),
                               [](const LogEntry &e) { return e.level == LogLevel::Error; }),
                 3);
        setUncaughtHandler({});
    }

    void missingEnvironmentStopsBeforeTheUi() {
        Recorder recorder;
        setUncaughtHandler([&](std::exception_ptr e, const QString &) {
            recorder.reported << describeException(e);
        });
        QVERIFY(!test::await(runStartup(recorder.all(true))));
        // Only the first three names are compared, because the timezones step has already started
        // and may add "timezones done" at any later point.
        QCOMPARE(recorder.steps.mid(0, 3), (QStringList{"errorReporting", "timezones", "env"}));
        QVERIFY(!recorder.steps.contains(QStringLiteral("updates")));
        QVERIFY(!recorder.steps.contains(QStringLiteral("observer")));
        QVERIFY(!recorder.steps.contains(QStringLiteral("ui")));
        // The env failure is reported once, through the same handler as background failures, and
        // not rethrown to the caller.
        QCOMPARE(recorder.reported, QStringList{QStringLiteral("env failed")});
        QVERIFY(Log::instance().entries().back().level == LogLevel::Error);
        setUncaughtHandler({});
    }
};

QTEST_GUILESS_MAIN(TestStart)
#include "test_start.moc"
