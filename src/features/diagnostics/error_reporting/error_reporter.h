#pragma once

#include "features/diagnostics/error_reporting/dsn.h"
#include "features/diagnostics/error_reporting/rate_limits.h"
#include "features/diagnostics/error_reporting/report_event.h"

#include <QObject>
#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QNetworkAccessManager;
class QNetworkReply;

namespace hourlune {

// Sends failures to the error-reporting service (envelope protocol). Off when the DSN is empty
// or invalid. Each event is sent once: no retries, and nothing while a rate limit holds.
// Delivery problems go to the local log as plain lines, never back through the reporter.
class ErrorReporter : public QObject {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;

    explicit ErrorReporter(QObject *parent = nullptr);
    ~ErrorReporter() override;

    // The one reporter of the run, set up by the start routine with the build's DSN.
    static ErrorReporter &instance();

    // Returns whether reporting is on.
    bool init(const QString &dsn);
    bool isEnabled() const { return m_dsn.has_value(); }
    const std::optional<Dsn> &dsn() const { return m_dsn; }

    void capture(std::exception_ptr error, bool handled = true, const QString &logger = {});
    void capture(ReportEvent event);

    // Waits until every report in flight has been answered, at most `timeout`.
    QCoro::Task<> flush(std::chrono::milliseconds timeout);
    int inFlight() const { return m_inFlight.size(); }

    void setClock(Clock clock) { m_clock = std::move(clock); }

Q_SIGNALS:
    // One per event handed to the network: the HTTP status, or 0 when there was no answer.
    void answered(const QString &eventId, int status);
    // An event dropped without contacting the service (a rate limit holds).
    void dropped(const QString &eventId);

private:
    void _onFinished(QNetworkReply *reply, const QString &eventId);

    std::optional<Dsn> m_dsn;
    RateLimits m_limits;
    Clock m_clock = &QDateTime::currentDateTimeUtc;
    QNetworkAccessManager *m_network = nullptr;
    QList<QPointer<QNetworkReply>> m_inFlight;
};

} // namespace hourlune
