/*
 * Finds places with Google's Geocoding service and asks its Time Zone service for the zone of the
 * chosen one. Each online method builds a list of query pairs and awaits request, which returns a
 * JSON object or throws a Failure. Search results become candidates without a zone; get makes the
 * second call and joins the zone to the candidate. Looking up a place by its zone goes to the
 * offline city database instead.
 */
#include "features/places/data/repository/google_location_repository.h"

#include "build_config.h"
#include "features/diagnostics/http_interceptor.h"
#include "features/diagnostics/redact.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "shared/data/json.h"
#include "shared/errors/failure.h"

#include <QDateTime>
#include <QMetaEnum>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <charconv>
#include <nlohmann/json.hpp>
#include <qcoro/qcoronetworkreply.h>

namespace hourlune {

namespace {

using Json = nlohmann::ordered_json;

const QString kGeocodePath = QStringLiteral("/maps/api/geocode/json");
const QString kTimezonePath = QStringLiteral("/maps/api/timezone/json");

// Answers that carry no usable result; "ZERO_RESULTS" is an ordinary empty answer.
bool isRefusal(const Json &body) {
    // A missing or non-text status is not taken as a refusal. Such an answer passes on to the
    // callers, which throw if the member they need is absent.
    const auto it = body.find("status");
    if (it == body.end() || !it->is_string())
        return false;
    const std::string status = it->get<std::string>();
    return status != "OK" && status != "ZERO_RESULTS";
}

QString statusText(const Json &body) {
    QString text;
    if (const auto it = body.find("status"); it != body.end() && it->is_string())
        text = QString::fromStdString(it->get<std::string>());
    // Both spellings are looked up, and each one found is added in brackets: "REQUEST_DENIED" with
    // the message "bad key" gives "REQUEST_DENIED (bad key)".
    for (const char *key : {"error_message", "errorMessage"}) {
        if (const auto it = body.find(key); it != body.end() && it->is_string())
            text += QStringLiteral(" (%1)").arg(QString::fromStdString(it->get<std::string>()));
    }
    return text;
}

// The reply's own errorString() holds the URL, and with it the key: describe it without.
QString transportError(QNetworkReply *reply) {
    // The attribute is valid only if an HTTP answer arrived, giving for example "HTTP 403".
    // Otherwise the name of Qt's error code is used, such as "HostNotFoundError".
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        return QStringLiteral("HTTP %1").arg(status.toInt());
    return QString::fromLatin1(
        QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(reply->error()));
}

QString fail(const QString &service, const QString &what) {
    return QStringLiteral("%1: %2").arg(service, what);
}

// The value must be a JSON string, or get throws the library's own exception instead of a Failure;
// callers test is_string first.
QString text(const Json &value) {
    return QString::fromStdString(value.get<std::string>());
}

// One Geocoding result as a candidate; throws Failure naming the member that is wrong.
SearchLocationEntity mapResult(const Json &result, qsizetype index) {
    // Builds the Failure and leaves the throwing to the caller. Results are counted from 1 in the
    // text, so index 0 reads "result 1 has ...".
    const auto bad = [index](const char *what) {
        return Failure(
            fail(QStringLiteral("Google Geocoding"),
                 QStringLiteral("result %1 %2").arg(index + 1).arg(QLatin1String(what))));
    };
    if (!result.is_object())
        throw bad("is not an object");
    const auto placeId = result.find("place_id");
    if (placeId == result.end() || !placeId->is_string())
        throw bad("has no text \"place_id\"");
    const auto components = result.find("address_components");
    if (components == result.end() || !components->is_array() || components->empty())
        throw bad("has no \"address_components\"");

    SearchLocationEntity entity;
    entity.id = text(*placeId) + QLatin1String(kIdSeparator) + randomIdSuffix();
    const Json &first = components->front();
    // contains comes before operator[] because reading a missing key of a const JSON object with
    // [] is undefined behaviour.
    if (!first.is_object() || !first.contains("long_name") || !first["long_name"].is_string())
        throw bad("has no text \"long_name\" in its first component");
    entity.address.name = text(first["long_name"]);
    QStringList rest;
    // The first component gives the name and the short names of the others the description:
    // "Paris", "IDF", "FR" become "Paris" and "IDF, FR". std::next is valid because an empty list
    // was refused above; a single component leaves the description empty.
    for (auto it = std::next(components->begin()); it != components->end(); ++it) {
        if (!it->is_object() || !it->contains("short_name") || !(*it)["short_name"].is_string())
            throw bad("has a component without text \"short_name\"");
        rest.append(text((*it)["short_name"]));
    }
    entity.address.description = rest.join(QStringLiteral(", "));
    entity.address.country = QString();

    const auto geometry = result.find("geometry");
    if (geometry == result.end() || !geometry->is_object() || !geometry->contains("location"))
        throw bad("has no \"geometry\" location");
    const Json &location = (*geometry)["location"];
    if (!location.is_object() || !location.contains("lat") || !location.contains("lng") ||
        !location["lat"].is_number() || !location["lng"].is_number())
        throw bad("has no numeric \"lat\" and \"lng\"");
    // is_number accepts whole numbers too, so a latitude sent as 48 is converted to 48.0.
    entity.location = LocationPoint{location["lat"].get<double>(), location["lng"].get<double>()};
    return entity;
}

// Returns a reference into `body`, so the caller must keep `body` alive while it uses the list. An
// empty list is a normal answer; a missing one throws.
const Json &results(const Json &body) {
    const auto it = body.find("results");
    if (it == body.end() || !it->is_array())
        throw Failure(fail(QStringLiteral("Google Geocoding"),
                           QStringLiteral("the answer has no \"results\" list")));
    return *it;
}

// Looks only at the first component, the one mapResult takes the name from. Malformed results give
// false rather than throw, so searchByLocation skips them where search would fail.
bool isCityOrRegion(const Json &result) {
    if (!result.is_object())
        return false;
    const auto components = result.find("address_components");
    if (components == result.end() || !components->is_array() || components->empty())
        return false;
    const Json &first = components->front();
    if (!first.is_object())
        return false;
    const auto types = first.find("types");
    if (types == first.end() || !types->is_array())
        return false;
    for (const Json &type : *types) {
        if (type == "locality" || type == "administrative_area_level_1")
            return true;
    }
    return false;
}

} // namespace

QString formatQueryNumber(double value) {
    char buffer[400];
    // Gives the shortest digits that read back as the same double, without an exponent and
    // whatever the locale: 0.00001 stays "0.00001". The buffer has room for the largest double,
    // which has 309 digits. to_chars writes no terminating zero, so the length comes from
    // result.ptr.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // Whole numbers come out without a point, so 48 becomes "48.0".
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// Keeps the language and drops the territory: the locale pt_BR gives "pt".
QString googleLanguage(const QLocale &locale) {
    return QLocale::languageToCode(locale.language());
}

GoogleLocationsRepository::GoogleLocationsRepository(QString apiKey, const QLocale &locale,
                                                     QString host, MillisecondsClock clock)
    : m_apiKey(std::move(apiKey))
    , m_language(googleLanguage(locale))
    , m_host(host.isEmpty() ? QString::fromUtf8(build::kGoogleHost) : host)
    , m_clock(clock ? std::move(clock) : [] { return QDateTime::currentMSecsSinceEpoch(); })
    , m_network(std::make_unique<NetworkAccessManager>()) {
    // Masked wherever it shows: request lines, Qt's error texts, failures.
    registerSecret(m_apiKey);
    // Attached after the key is registered, so that masking knows the key before the first request
    // is logged.
    m_network->addInterceptor(&httpLogger());
}

GoogleLocationsRepository::~GoogleLocationsRepository() = default;

// The arguments are taken by value because the coroutine is suspended during the transfer and may
// outlast what the caller passed in.
QCoro::Task<Json> GoogleLocationsRepository::request(QString path,
                                                     QList<QPair<QString, QString>> query,
                                                     QString service) {
    // Every value fully encoded ("+" and ";" included, which some servers would decode).
    QStringList parts;
    // Commas are left as they are, so a pair such as "48.0,2.5" stays readable, while "a+b"
    // becomes "a%2Bb". Keys are not encoded and must be plain names.
    for (const auto &[key, value] : query)
        parts.append(key + QLatin1Char('=') +
                     QString::fromLatin1(QUrl::toPercentEncoding(value, ",")));
    QUrl url = m_host;
    url.setPath(path);
    url.setQuery(parts.join(QLatin1Char('&')), QUrl::StrictMode);

    QNetworkRequest request(url);
    // The coroutine resumes while the reply is still emitting its signal, so the reply is released
    // with deleteLater and not deleted on the spot. The deleter also runs when a Failure is thrown
    // below.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(
        m_network->get(request), [](QNetworkReply *r) { r->deleteLater(); });
    QNetworkReply *pending = reply.get();
    co_await pending;

    const QByteArray bytes = reply->readAll();
    Json body;
    // Parsed before the transport error is looked at, because an HTTP error may carry Google's
    // explanation in its body. Text that does not parse becomes a null value, which the is_object
    // tests below turn away.
    try {
        body = parseJson(bytes.toStdString());
    } catch (const std::exception &) {
        body = Json();
    }
    if (reply->error() != QNetworkReply::NoError) {
        QString reason = transportError(reply.get());
        if (body.is_object() && body.contains("status"))
            reason += QLatin1Char(' ') + statusText(body);
        throw Failure(fail(service, QStringLiteral("request failed: %1").arg(reason)));
    }
    if (!body.is_object())
        throw Failure(fail(service, QStringLiteral("the answer is not a JSON object")));
    // Google reports refusals (bad key, quota) with HTTP 200 and a status in the body.
    if (isRefusal(body))
        throw Failure(fail(service, QStringLiteral("request refused: %1").arg(statusText(body))));
    co_return body;
}

QCoro::Task<QList<SearchLocationEntity>> GoogleLocationsRepository::search(QString text) {
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("address"), text});
    query.append({QStringLiteral("key"), m_apiKey});
    query.append({QStringLiteral("language"), m_language});
    auto pending = request(kGeocodePath, std::move(query), QStringLiteral("Google Geocoding"));
    const Json body = co_await std::move(pending);
    QList<SearchLocationEntity> found;
    // `list` points into `body`, which therefore has to stay a local here. One malformed result
    // throws and fails the whole search.
    const Json &list = results(body);
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i)
        found.append(mapResult(list[i], i));
    co_return found;
}

QCoro::Task<QList<SearchLocationEntity>>
GoogleLocationsRepository::searchByLocation(double latitude, double longitude) {
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("latlng"),
                  formatQueryNumber(latitude) + QLatin1Char(',') + formatQueryNumber(longitude)});
    query.append({QStringLiteral("key"), m_apiKey});
    query.append({QStringLiteral("language"), m_language});
    auto pending = request(kGeocodePath, std::move(query), QStringLiteral("Google Geocoding"));
    const Json body = co_await std::move(pending);
    QList<SearchLocationEntity> found;
    const Json &list = results(body);
    for (qsizetype i = 0; i < qsizetype(list.size()); ++i) {
        // `i` stays the position in Google's answer, so an error names the right result even after
        // others were skipped.
        if (isCityOrRegion(list[i]))
            found.append(mapResult(list[i], i));
    }
    co_return found;
}

QCoro::Task<Place> GoogleLocationsRepository::get(SearchLocationEntity candidate) {
    // The clock gives milliseconds and the service takes seconds: 1700000000500 is sent as
    // "1700000000.5".
    const double seconds = double(m_clock()) / 1000.0;
    QList<QPair<QString, QString>> query;
    query.append({QStringLiteral("key"), m_apiKey});
    query.append({QStringLiteral("location"), formatQueryNumber(candidate.location.latitude) +
                                                  QLatin1Char(',') +
                                                  formatQueryNumber(candidate.location.longitude)});
    query.append({QStringLiteral("timestamp"), formatQueryNumber(seconds)});
    auto pending = request(kTimezonePath, std::move(query), QStringLiteral("Google Time Zone"));
    const Json body = co_await std::move(pending);
    // "ZERO_RESULTS" passes request as an ordinary answer but brings no zone, so it ends here,
    // with the status in the message.
    const auto zone = body.find("timeZoneId");
    if (zone == body.end() || !zone->is_string())
        throw Failure(
            fail(QStringLiteral("Google Time Zone"),
                 QStringLiteral("the answer has no \"timeZoneId\" (%1)").arg(statusText(body))));
    co_return Place(candidate.id, candidate.address.name, candidate.address, Timezone(text(*zone)),
                    candidate.location);
}

QCoro::Task<std::optional<Place>> GoogleLocationsRepository::placeOfZone(QString zone) {
    // `offline` lives in this coroutine's frame, so it stays until the awaited task is done.
    GeonamesLocationsRepository offline(m_language);
    auto task = offline.placeOfZone(std::move(zone));
    co_return co_await std::move(task);
}

} // namespace hourlune
