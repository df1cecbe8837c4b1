#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

namespace hourlune {

// The start-up sequence, one callable per step so that a test can watch the order. Steps that
// return a task are started and not awaited: their failures are reported and start-up goes on.
struct StartSteps {
    std::function<void()> initErrorReporting;
    std::function<QCoro::Task<>()> processTimezones;
    std::function<void()> loadEnv; // awaited: a failure stops start-up before any UI
    std::function<QCoro::Task<>()> checkUpdates;
    std::function<void()> setupBlocObserver;
    std::function<QCoro::Task<>()> setupLaunchAtStart;
    std::function<void()> runApp; // shows the UI

    // The real steps. `envFile` overrides the lookup of ".env"; `runApp` and
    // `setupLaunchAtStart` come from the host, which owns the UI and the settings.
    static StartSteps defaults(const QString &envFile, std::function<void()> runApp,
                               std::function<QCoro::Task<>()> setupLaunchAtStart = {});
};

// Runs the steps in order inside the error-reporting guard. Returns true when the UI runs;
// false when start-up stopped: the failure is then on standard error, in the log and reported
// (the task waits a few seconds for the report to go out).
QCoro::Task<bool> runStartup(StartSteps steps);

// Initialises the error-reporting client with the build's DSN and routes handled failures and
// uncaught ones to it.
void initErrorReporting();
// Loads the environment file; the failure names every place that was looked in.
void loadEnvironment(const QString &override = {});

} // namespace hourlune
