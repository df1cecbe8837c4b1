/*
 * Turns the callbacks of the state containers into log entries of the Bloc kind. Event, state and
 * error texts pass through redact before Log::instance() receives them. setupBlocObserver
 * registers the observer through which the callbacks arrive.
 */
#include "features/diagnostics/bloc_log_observer.h"

#include "features/diagnostics/log.h"
#include "features/diagnostics/redact.h"
#include "shared/bloc/bloc_base.h"
#include "shared/errors/failure.h"

namespace hourlune {

void BlocLogObserver::onEvent(const BlocBase &bloc, const QString &event) {
    LogEntry entry;
    entry.kind = LogEntry::Kind::Bloc;
    entry.message = bloc.name() + QStringLiteral(" receive event:\n") + redact(event);
    Log::instance().add(std::move(entry));
}

void BlocLogObserver::onChange(const BlocBase &bloc, const QString &current, const QString &next) {
    LogEntry entry;
    entry.kind = LogEntry::Kind::Bloc;
    entry.message = bloc.name() + QStringLiteral(" changed");
    entry.details = QStringLiteral("Current state: ") + redact(current) +
                    QStringLiteral("\nNext state: ") + redact(next);
    Log::instance().add(std::move(entry));
}

void BlocLogObserver::onError(const BlocBase &bloc, std::exception_ptr error) {
    LogEntry entry;
    entry.kind = LogEntry::Kind::Bloc;
    entry.level = LogLevel::Error;
    entry.message = bloc.name();
    // The exception object travels with the entry next to its redacted description, so a reader of
    // the entry can still rethrow it to find its type.
    entry.error = error;
    entry.errorText = redact(describeException(error));
    Log::instance().add(std::move(entry));
}

void setupBlocObserver() {
    // Static storage keeps the registered pointer valid after this function returns.
    static BlocLogObserver observer;
    BlocObserver::setCurrent(&observer);
}

} // namespace hourlune
