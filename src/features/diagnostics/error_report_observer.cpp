/*
 * Hands the exception carried by a log entry to ErrorReporter, marked as handled.
 */
#include "features/diagnostics/error_report_observer.h"

#include "features/diagnostics/error_reporting/error_reporter.h"

namespace hourlune {

void ErrorReportObserver::onError(const LogEntry &entry) {
    m_reporter.capture(entry.error, true);
}

void ErrorReportObserver::onException(const LogEntry &entry) {
    ReportEvent event = ReportEvent::fromException(entry.error, true);
    // Replaces the description taken from the exception; message fills in when the entry has no
    // errorText.
    event.value = entry.errorText.isEmpty() ? entry.message : entry.errorText;
    if (entry.time.isValid())
        event.timestamp = entry.time.toUTC();
    m_reporter.capture(std::move(event));
}

} // namespace hourlune
