#pragma once

#include "features/diagnostics/log.h"

namespace hourlune {

class ErrorReporter;

// Forwards the failures handed to the log's `handle` to the error-reporting service. Plain
// lines, warnings, error lines and adapter entries never come here.
class ErrorReportObserver final : public LogObserver {
public:
    explicit ErrorReportObserver(ErrorReporter &reporter)
        : m_reporter(reporter) {}

    // The failure object the entry carries.
    void onError(const LogEntry &entry) override;
    // The entry itself: its text and time.
    void onException(const LogEntry &entry) override;

private:
    ErrorReporter &m_reporter;
};

} // namespace hourlune
