#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <exception>

namespace hourlune {

// One failure as the error-reporting service receives it. Texts are redacted when the payload
// is built; nothing here names the user or the machine.
struct ReportEvent {
    QString eventId; // 32 lowercase hex digits
    QDateTime timestamp;
    QString level = QStringLiteral("error");
    QString logger; // the component that failed, when known
    QString type;   // exception class
    QString value;  // its message
    bool handled = true;

    // A new event (fresh id, the time now) for a caught failure.
    static ReportEvent fromException(std::exception_ptr error, bool handled = true);
};

// The event item's JSON payload, compact, in a fixed member order.
QByteArray buildEventPayload(const ReportEvent &event);
// The whole envelope: header line, item header with the exact payload length, payload, "\n".
QByteArray buildEnvelope(const ReportEvent &event, const QDateTime &sentAt);
// RFC 3339 UTC with milliseconds: 2024-06-03T10:15:30.456Z
QString rfc3339(const QDateTime &time);

} // namespace hourlune
