/*
 * Runs the program's start-up as a fixed chain of replaceable steps. StartSteps::defaults() binds
 * the real functions and runStartup() calls them in order, with error reporting first so that
 * later failures have somewhere to go. Steps returning a task go through guarded(), which contains
 * their failures; an exception from a plain step inside the try stops the chain, and is printed,
 * logged and reported before the task yields false.
 */
#include "main/start.h"

#include "build_config.h"
#include "features/config/env.h"
#include "features/diagnostics/bloc_log_observer.h"
#include "features/diagnostics/error_report_observer.h"
#include "features/diagnostics/error_reporting/error_reporter.h"
#include "features/diagnostics/log.h"
#include "features/diagnostics/redact.h"
#include "features/diagnostics/uncaught.h"
#include "features/updater/auto_update.h"
#include "shared/domain/entities/timezone.h"
#include "shared/errors/failure.h"

#include <QFileInfo>
#include <cstdio>

namespace hourlune {

namespace {
constexpr std::chrono::seconds kReportGrace{3};

// An unawaited step: its failure goes to the log and to the error-reporting service.
QCoro::Task<> guarded(QString name, std::function<QCoro::Task<>()> step) {
    try {
        // step() is called inside the try, so an exception thrown before it returns a task is
        // caught too. The callable is a by-value parameter and stays in the coroutine frame while
        // the task is suspended.
        auto run = step();
        co_await std::move(run);
    } catch (...) {
        Log::instance().error(QStringLiteral("Start-up step %1 failed").arg(name),
                              std::current_exception());
        reportUncaught(std::current_exception(), name);
    }
}
} // namespace

void initErrorReporting() {
    // The log receives a pointer to the observer, so it must not be a local that ends with this
    // call.
    static ErrorReportObserver observer(ErrorReporter::instance());
    ErrorReporter::instance().init(QString::fromLatin1(build::kErrorReportingDsn));
    Log::instance().addObserver(&observer);
    setUncaughtHandler([](std::exception_ptr error, const QString &context) {
        ErrorReporter::instance().capture(error, false, context);
    });
}

void loadEnvironment(const QString &override) {
    const QStringList candidates = envFileCandidates(override);
    const QString path = findEnvFile(override);
    if (!QFileInfo(path).isFile()) {
        throw Failure(QStringLiteral("The environment file .env was not found (looked in: %1)")
                          .arg(candidates.join(QStringLiteral(", "))));
    }
    Env::instance().load(path);
    // The API key must never reach the log or a report, whatever text it ends up in.
    if (Env::instance().contains(QStringLiteral("GOOGLE_MAP_API_KEY")))
        registerSecret(Env::instance().get(QStringLiteral("GOOGLE_MAP_API_KEY")));
}

StartSteps StartSteps::defaults(const QString &envFile, std::function<void()> runApp,
                                std::function<QCoro::Task<>()> setupLaunchAtStart) {
    StartSteps steps;
    steps.initErrorReporting = &hourlune::initErrorReporting;
    steps.processTimezones = [] { return hourlune::processTimezones(); };
    steps.loadEnv = [envFile] { loadEnvironment(envFile); };
    steps.checkUpdates = &AutoUpdate::checkUpdates;
    steps.setupBlocObserver = &hourlune::setupBlocObserver;
    steps.setupLaunchAtStart = std::move(setupLaunchAtStart);
    steps.runApp = std::move(runApp);
    return steps;
}

QCoro::Task<bool> runStartup(StartSteps steps) {
    // Outside the try: an exception from this step leaves through the returned task instead of
    // being reported below.
    if (steps.initErrorReporting)
        steps.initErrorReporting();
    std::exception_ptr error;
    try {
        if (steps.processTimezones)
            guarded(QStringLiteral("processTimezones"), steps.processTimezones);
        // If this throws, the steps below do not run, but the time-zone task started above is not
        // cancelled.
        if (steps.loadEnv)
            steps.loadEnv();
        if (steps.checkUpdates)
            guarded(QStringLiteral("checkUpdates"), steps.checkUpdates);
        if (steps.setupBlocObserver)
            steps.setupBlocObserver();
        if (steps.setupLaunchAtStart)
            guarded(QStringLiteral("setupLaunchAtStart"), steps.setupLaunchAtStart);
        if (steps.runApp)
            steps.runApp();
    } catch (...) {
        // co_await is not allowed in a catch block, so the exception is kept and handled after it.
        error = std::current_exception();
    }
    if (error) {
        const QString message = redact(describeException(error));
        std::fprintf(stderr, "Hourlune cannot start: %s\n", qPrintable(message));
        std::fflush(stderr);
        Log::instance().error(QStringLiteral("Start-up stopped"), error);
        reportUncaught(error, QStringLiteral("main"));
        // The result is held back until the flush ends, giving the report just made time to leave
        // before the caller sees false.
        auto flush = ErrorReporter::instance().flush(kReportGrace);
        co_await std::move(flush);
        co_return false;
    }
    co_return true;
}

} // namespace hourlune
