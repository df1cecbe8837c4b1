/*
 * Checks the event and state rules of Bloc with a small counter: an added event goes to the
 * handler registered for its type, the handler emits new states, and the observer and the uncaught
 * handler hear of the outcome. Handlers are plain functions or QCoro coroutines, and a transformer
 * decides what happens when events of one type overlap. Work after a co_await goes on only while
 * the event loop runs, hence the QTRY checks and waits. Observer and uncaught handler are
 * process-wide, so tests that set them also unset them.
 */
#include "features/diagnostics/uncaught.h"
#include "shared/bloc/bloc.h"
#include "shared/errors/failure.h"

#include <QSignalSpy>
#include <QtTest>
#include <memory>
#include <qcoro/qcorotimer.h>

using namespace hourlune;
using namespace std::chrono_literals;

namespace {

struct CounterState {
    int value = 0;
    QString toString() const { return QStringLiteral("CounterState(%1)").arg(value); }
};
struct Add {
    int amount = 1;
    QString toString() const { return QStringLiteral("Add(%1)").arg(amount); }
};
struct SlowSet {
    int value = 0;
    int delayMs = 0;
    QString toString() const { return QStringLiteral("SlowSet(%1)").arg(value); }
};
struct Search {
    int value = 0;
    QString toString() const { return QStringLiteral("Search(%1)").arg(value); }
};
struct Boom {
    QString toString() const { return QStringLiteral("Boom"); }
};
// Reads the state after a wait, into `seen`.
struct ReadLater {
    int delayMs = 0;
    std::shared_ptr<int> seen;
    QString toString() const { return QStringLiteral("ReadLater"); }
};
struct Unhandled {
    QString toString() const { return QStringLiteral("Unhandled"); }
};

// The timer lives in the coroutine frame, so it stays alive while the wait is suspended.
QCoro::Task<> waitMs(int ms) {
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}

class CounterBloc : public Bloc<CounterState> {
    Q_OBJECT
public:
    CounterBloc()
        : Bloc(CounterState{}) {
        on<Add>(&CounterBloc::_onAdd);
        on<SlowSet>(&CounterBloc::_onSlowSet, EventTransformer::restartable());
        on<Search>(&CounterBloc::_onSearch, EventTransformer::debounce(50ms));
        on<Boom>(&CounterBloc::_onBoom);
        on<ReadLater>(&CounterBloc::_onReadLater);
    }
    int searches = 0;

private:
    // Emits before add returns, so tests can read the state right after adding.
    void _onAdd(Add event, Emitter emit) { emit(CounterState{emit.state().value + event.amount}); }
    // The event is taken by value: the copy sits in the coroutine frame and is still there after
    // the wait.
    QCoro::Task<> _onSlowSet(SlowSet event, Emitter emit) {
        co_await waitMs(event.delayMs);
        emit(CounterState{event.value});
    }
    // Waits for nothing; the co_return alone makes it a coroutine.
    QCoro::Task<> _onSearch(Search event, Emitter emit) {
        ++searches;
        emit(CounterState{event.value});
        co_return;
    }
    // Reads through `emit` and not through the bloc, which may be gone when the wait ends.
    QCoro::Task<> _onReadLater(ReadLater event, Emitter emit) {
        co_await waitMs(event.delayMs);
        *event.seen = emit.state().value;
        emit(CounterState{-1});
    }
    // Throws after a wait, so the failure comes up from the event loop and not inside add.
    QCoro::Task<> _onBoom(Boom, Emitter) {
        co_await waitMs(1);
        throw Failure(QStringLiteral("boom"));
    }
};

struct RecordingObserver : BlocObserver {
    QStringList lines;
    void onEvent(const BlocBase &bloc, const QString &event) override {
        lines << bloc.name() + QStringLiteral(" event ") + event;
    }
    void onChange(const BlocBase &bloc, const QString &current, const QString &next) override {
        lines << bloc.name() + QStringLiteral(" change ") + current + " -> " + next;
    }
    void onError(const BlocBase &bloc, std::exception_ptr error) override {
        lines << bloc.name() + QStringLiteral(" error ") + describeException(error);
    }
};

} // namespace

class TestBloc : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A failed check leaves its test early, before the reset at the end; this keeps the next test
    // from calling an observer that no longer exists.
    void init() { BlocObserver::setCurrent(nullptr); }

    void everyEmitIsAChange() {
        CounterBloc bloc;
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        const auto before = bloc.statePtr();
        bloc.add(Add{0});
        QCOMPARE(spy.count(), 1); // same value, new identity
        QVERIFY(bloc.statePtr() != before);
        bloc.add(Add{2});
        bloc.add(Add{3});
        QCOMPARE(bloc.state().value, 5);
        QCOMPARE(spy.count(), 3);
    }

    void concurrentHandlersRunSideBySide() {
        // Two slow sets on a concurrent handler would both land; here the restartable one keeps
        // only the newest even though the older finishes later.
        CounterBloc bloc;
        QSignalSpy spy(&bloc, &BlocBase::stateChanged);
        bloc.add(SlowSet{1, 80});
        bloc.add(SlowSet{2, 10});
        QTRY_COMPARE(bloc.state().value, 2);
        // Runs past the 80 ms of the older set, so a late write would show as value 1 or as a
        // second change.
        QTest::qWait(120);
        QCOMPARE(bloc.state().value, 2);
        QCOMPARE(spy.count(), 1);
    }

    void debounceKeepsOnlyTheLastEvent() {
        CounterBloc bloc;
        // Events 10 ms apart each restart the 50 ms window, so no search has run when the loop
        // ends; then a single one runs, with 5.
        for (int i = 1; i <= 5; ++i) {
            bloc.add(Search{i});
            QTest::qWait(10);
        }
        QCOMPARE(bloc.searches, 0);
        QTRY_COMPARE(bloc.searches, 1);
        QCOMPARE(bloc.state().value, 5);
        QTest::qWait(80);
        QCOMPARE(bloc.searches, 1);
    }

    void handlerFailureIsObservedReportedAndStateKept() {
        RecordingObserver observer;
        BlocObserver::setCurrent(&observer);
        QStringList reported;
        setUncaughtHandler([&](std::exception_ptr error, const QString &context) {
            reported << context + ": " + describeException(error);
        });
        CounterBloc bloc;
        bloc.add(Add{4});
        bloc.add(Boom{});
        QTRY_COMPARE(reported.size(), 1);
        QCOMPARE(reported.first(), QStringLiteral("CounterBloc: boom"));
        QCOMPARE(bloc.state().value, 4);
        bloc.add(Add{1}); // still handling events
        QCOMPARE(bloc.state().value, 5);
        QCOMPARE(observer.lines,
                 (QStringList{"CounterBloc event Add(4)",
                              "CounterBloc change CounterState(0) -> CounterState(4)",
                              "CounterBloc event Boom", "CounterBloc error boom",
                              "CounterBloc event Add(1)",
                              "CounterBloc change CounterState(4) -> CounterState(5)"}));
        // The lambda's captures and the observer are locals, so both are unset before they go.
        setUncaughtHandler({});
        BlocObserver::setCurrent(nullptr);
    }

    void unhandledEventIsReported() {
        QStringList reported;
        setUncaughtHandler([&](std::exception_ptr error, const QString &) {
            reported << describeException(error);
        });
        CounterBloc bloc;
        bloc.add(Unhandled{});
        // Checked without waiting: the report is made inside add.
        QCOMPARE(reported.size(), 1);
        QVERIFY(reported.first().contains("without a handler"));
        setUncaughtHandler({});
    }

    // A handler that outlives its container reads the last state the container had; its emit
    // goes nowhere.
    void aHandlerOutlivingItsContainerReadsItsLastState() {
        auto seen = std::make_shared<int>(0);
        {
            CounterBloc bloc;
            bloc.add(Add{3});
            // The state is 3 when this handler starts and 7 when the scope ends. Waking after 20
            // ms, it must see 7, and its emit of -1 has no bloc left to change.
            bloc.add(ReadLater{20, seen});
            bloc.add(Add{4});
        }
        QTRY_COMPARE(*seen, 7);
    }

    void closeStopsEventsAndSilencesRunningHandlers() {
        CounterBloc bloc;
        QSignalSpy closed(&bloc, &BlocBase::closed);
        // At close, one handler is in its 30 ms wait and one event is in the 50 ms debounce
        // window; an Add follows after close. The 100 ms wait outlasts both, and none of the three
        // may change the state.
        bloc.add(SlowSet{7, 30});
        bloc.add(Search{9});
        bloc.close();
        QCOMPARE(closed.count(), 1);
        bloc.add(Add{1});
        QTest::qWait(100);
        QCOMPARE(bloc.state().value, 0);
        QCOMPARE(bloc.searches, 0);
    }
};

QTEST_GUILESS_MAIN(TestBloc)
#include "test_bloc.moc"
