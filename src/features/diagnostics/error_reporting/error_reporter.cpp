/*
 * Posts failures as envelopes to the endpoint of a parsed DSN and keeps track of the replies still
 * open. Until init accepts a DSN, capture returns without doing anything. An exception becomes a
 * ReportEvent first; the event is then checked against the rate limits, posted and listed in
 * m_inFlight. _onFinished takes it off the list, feeds the answer back into the limits and emits
 * answered, while flush waits for the list to empty.
 */
#include "features/diagnostics/error_reporting/error_reporter.h"

#include "build_config.h"
#include "features/diagnostics/log.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <qcoro/qcorotimer.h>

namespace hourlune {

ErrorReporter::ErrorReporter(QObject *parent)
    : QObject(parent) {}

ErrorReporter::~ErrorReporter() = default;

ErrorReporter &ErrorReporter::instance() {
    static ErrorReporter reporter;
    return reporter;
}

bool ErrorReporter::init(const QString &dsn) {
    m_dsn = Dsn::parse(dsn);
    // An empty DSN turns reporting off silently; only a non-empty one that fails to parse earns a
    // warning.
    if (!m_dsn && !dsn.trimmed().isEmpty())
        Log::instance().warning(QStringLiteral("Error reporting is off: the DSN is not valid"));
    return isEnabled();
}

void ErrorReporter::capture(std::exception_ptr error, bool handled, const QString &logger) {
    if (!isEnabled())
        return;
    ReportEvent event = ReportEvent::fromException(error, handled);
    event.logger = logger;
    capture(std::move(event));
}

void ErrorReporter::capture(ReportEvent event) {
    if (!isEnabled())
        return;
    // One clock reading serves both the limit check and the envelope's sent_at.
    const QDateTime now = m_clock();
    if (m_limits.isBlocked(QStringLiteral("error"), now)) {
        Q_EMIT dropped(event.eventId);
        return;
    }
    if (!m_network)
        m_network = new QNetworkAccessManager(this);

    const QByteArray client = QByteArray("hourlune.reporter/") + build::kVersion;
    QByteArray auth = "Sentry sentry_version=7, sentry_client=" + client +
                      ", sentry_key=" + m_dsn->publicKey.toLatin1();
    if (!m_dsn->secretKey.isEmpty())
        auth += ", sentry_secret=" + m_dsn->secretKey.toLatin1();

    QNetworkRequest request(m_dsn->endpoint);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-sentry-envelope");
    request.setHeader(QNetworkRequest::UserAgentHeader, client);
    request.setRawHeader("X-Sentry-Auth", auth);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    // A stalled transfer is aborted after 30 seconds; that also emits finished, so a dead
    // connection still leaves m_inFlight.
    request.setTransferTimeout(30000);

    QNetworkReply *reply = m_network->post(request, buildEnvelope(event, now));
    m_inFlight.append(reply);
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, id = event.eventId] { _onFinished(reply, id); });
}

void ErrorReporter::_onFinished(QNetworkReply *reply, const QString &eventId) {
    // deleteLater, because this runs inside a signal of the reply itself.
    reply->deleteLater();
    m_inFlight.removeAll(reply);
    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const int status = statusAttribute.isValid() ? statusAttribute.toInt() : 0;
    // Runs for a 200 too, since an accepted report can still announce limits for the next ones.
    m_limits.update(status, reply->rawHeader("X-Sentry-Rate-Limits"),
                    reply->rawHeader("Retry-After"), m_clock());
    if (status != 200) {
        const QByteArray why = reply->rawHeader("X-Sentry-Error");
        Log::instance().log(
            QStringLiteral("Error report %1 was not accepted: %2")
                .arg(eventId,
                     status ? QStringLiteral("HTTP %1 %2").arg(status).arg(QString::fromUtf8(why))
                            : reply->errorString()),
            LogLevel::Warning);
    }
    Q_EMIT answered(eventId, status);
}

QCoro::Task<> ErrorReporter::flush(std::chrono::milliseconds timeout) {
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeout);
    QPointer<ErrorReporter> self(this);
    // The pause lets the event loop deliver finished signals. The reporter may be destroyed during
    // it, so self is tested before m_inFlight is touched.
    while (self && !m_inFlight.isEmpty() && deadline.isActive()) {
        auto pause = QCoro::sleepFor(std::chrono::milliseconds(20));
        co_await std::move(pause);
    }
}

} // namespace hourlune
