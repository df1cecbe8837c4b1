#include "features/diagnostics/log.h"
#include "shared/errors/failure.h"

#include <QtTest>

using namespace hourlune;

namespace {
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
        QCOMPARE(recorder.errors + recorder.exceptions, 0);

        Log::instance().handle(std::make_exception_ptr(Failure("network down")));
        Log::instance().handle(std::make_exception_ptr(ProgrammingError("broken")));
        QCOMPARE(recorder.exceptions, 1);
        QCOMPARE(recorder.errors, 1);
        QCOMPARE(Log::instance().entries().size(), size_t(5));
        QCOMPARE(Log::instance().entries()[3].kind, LogEntry::Kind::Exception);
        QCOMPARE(Log::instance().entries()[3].errorText, QStringLiteral("network down"));
        Log::instance().removeObserver(&recorder);
    }

    void keepsTheNewestThousand() {
        for (int i = 0; i < Log::kCapacity + 5; ++i)
            Log::instance().log(QString::number(i));
        QCOMPARE(Log::instance().entries().size(), size_t(Log::kCapacity));
        QCOMPARE(Log::instance().entries().front().message, QStringLiteral("5"));
    }
};

QTEST_GUILESS_MAIN(TestLog)
#include "test_log.moc"
