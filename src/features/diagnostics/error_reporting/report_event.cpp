/*
 * Builds the report for one failure and serialises it into an envelope. fromException fills a
 * ReportEvent with id, time, type and description; buildEventPayload adds release, system and
 * runtime data; buildEnvelope puts two JSON header lines in front. Redaction happens while the
 * payload is built, so the fields of a ReportEvent may still hold unredacted text.
 */
#include "features/diagnostics/error_reporting/report_event.h"

#include "build_config.h"
#include "features/diagnostics/redact.h"
#include "shared/errors/failure.h"

#include <QSysInfo>
#include <QUuid>
#include <cxxabi.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <typeinfo>

namespace hourlune {

namespace {
using Json = nlohmann::ordered_json;

constexpr qsizetype kMaxValueLength = 8192;

std::string text(const QString &value) {
    return value.toStdString();
}

QString demangle(const char *name) {
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter. On failure the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromUtf8(status == 0 && demangled ? demangled.get() : name);
}

// Rethrows the error to reach its dynamic type: typeid on the caught reference names the derived
// class, and a thrown int, which is no std::exception, yields `int` from the ABI call.
QString exceptionType(const std::exception_ptr &error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return demangle(typeid(e).name());
    } catch (...) {
        if (const std::type_info *type = abi::__cxa_current_exception_type())
            return demangle(type->name());
    }
    return QStringLiteral("unknown");
}

QString release() {
    return QStringLiteral("hourlune@%1+%2")
        .arg(QString::fromLatin1(build::kVersion), QString::fromLatin1(build::kBuildNumber));
}
} // namespace

ReportEvent ReportEvent::fromException(std::exception_ptr error, bool handled) {
    ReportEvent event;
    event.eventId = QUuid::createUuid().toString(QUuid::Id128);
    event.timestamp = QDateTime::currentDateTimeUtc();
    // Rethrowing a null exception_ptr is undefined, so null must not reach exceptionType.
    event.type = error ? exceptionType(error) : QStringLiteral("unknown");
    event.value = describeException(error);
    event.handled = handled;
    return event;
}

QString rfc3339(const QDateTime &time) {
    // The conversion to UTC must come first, because the pattern ends in a literal Z whatever the
    // zone.
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

QByteArray buildEventPayload(const ReportEvent &event) {
    const QString clientVersion = QString::fromLatin1(build::kVersion);
    Json payload;
    payload["event_id"] = text(event.eventId);
    payload["timestamp"] = text(rfc3339(event.timestamp));
    payload["platform"] = "native";
    payload["level"] = text(event.level);
    if (!event.logger.isEmpty())
        payload["logger"] = text(QString(event.logger).remove(QLatin1Char('\n')));
    payload["release"] = text(release());
    payload["dist"] = build::kBuildNumber;
    payload["environment"] = "production";
    payload["contexts"] = {
        {"os",
         {{"type", "os"},
          {"name", text(QSysInfo::productType())},
          {"version", text(QSysInfo::productVersion())},
          {"kernel_version", text(QSysInfo::kernelVersion())}}},
        {"app",
         {{"type", "app"},
          {"app_name", build::kAppName},
          {"app_version", build::kVersion},
          {"app_build", build::kBuildNumber}}},
        {"runtime", {{"type", "runtime"}, {"name", "Qt"}, {"version", qVersion()}}},
    };
    Json exception;
    exception["type"] = text(redact(event.type));
    // Redaction precedes the cut, as a secret split at the limit might no longer be recognised.
    exception["value"] = text(redact(event.value).left(kMaxValueLength));
    exception["mechanism"] = {{"type", "generic"}, {"handled", event.handled}};
    payload["exception"] = {{"values", Json::array({exception})}};
    payload["sdk"] = {{"name", "hourlune.reporter"}, {"version", text(clientVersion)}};
    // Invalid UTF-8 is replaced, since the default handler would make dump throw.
    return QByteArray::fromStdString(payload.dump(-1, ' ', false, Json::error_handler_t::replace));
}

QByteArray buildEnvelope(const ReportEvent &event, const QDateTime &sentAt) {
    const QByteArray payload = buildEventPayload(event);
    Json header;
    header["event_id"] = text(event.eventId);
    header["sent_at"] = text(rfc3339(sentAt));
    Json item;
    item["type"] = "event";
    // A count of bytes, not characters: `é` adds two. The final newline after the payload is not
    // included.
    item["length"] = payload.size();
    item["content_type"] = "application/json";
    return QByteArray::fromStdString(header.dump()) + '\n' +
           QByteArray::fromStdString(item.dump()) + '\n' + payload + '\n';
}

} // namespace hourlune
