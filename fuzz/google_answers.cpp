// Google Geocoding and Time Zone answers, served by a loopback server to the real client.
// Input: the geocoding answer, the time-zone answer and a byte choosing the HTTP status, cut at
// NUL. Properties: every fault is a Failure; a place made from the answers has a real zone (or
// none) and can be stored and read back; the API key never reaches the log.
#include "features/diagnostics/log.h"
#include "features/diagnostics/redact.h"
#include "features/places/data/repository/google_location_repository.h"
#include "shared/errors/failure.h"
#include "support/fuzz_support.h"
#include "support/loopback_http.h"
#include "support/zone_check.h"

#include "await.h"

#include <nlohmann/json.hpp>

using namespace hourlune;

namespace {
const QString kKey = QStringLiteral("AIzaFuzzKey-0123456789abcdef");

fuzz::LoopbackHttp &server() {
    static auto *instance = new fuzz::LoopbackHttp;
    return *instance;
}

void checkLog() {
    for (const LogEntry &entry : Log::instance().entries()) {
        for (const QString &text : {entry.message, entry.details, entry.errorText})
            fuzz::check(!text.contains(kKey), "the API key never reaches the log", text);
    }
    Log::instance().clear();
}

void checkPlace(const Place &place) {
    fuzz::checkZone(place.timezone);
    try {
        fuzz::check(Place::fromMap(place.toMap()) == place, "a found place reads back as stored",
                    place.toString());
    } catch (const Failure &error) {
        fuzz::fail("a found place can be stored",
                   place.toString() + QStringLiteral("\n") + error.message());
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    fuzz::application();
    registerSecret(kKey); // as the app does with its key
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QList<QByteArray> parts = fuzz::pieces(data, size);
    const QByteArray geocode = parts.value(0);
    const QByteArray zone = parts.value(1);
    static const int kStatuses[] = {200, 200, 400, 403, 404, 429, 500, 503};
    const int status = parts.value(2).isEmpty() ? 200 : kStatuses[uchar(parts[2][0]) % 8];

    server().clear();
    GoogleLocationsRepository google(kKey, QLocale(QLocale::English), server().url().toString(),
                                     [] { return qint64(1'700'000'000'000); });
    QList<SearchLocationEntity> found;
    server().queue({status, geocode});
    try {
        found = test::await(google.search(QStringLiteral("Tokyo & Kyoto")));
        for (const SearchLocationEntity &candidate : found)
            fuzz::check(!candidate.id.isEmpty(), "candidates have an id", candidate.address.name);
    } catch (const Failure &) {
    }
    server().queue({status, geocode});
    try {
        test::await(google.searchByLocation(35.6762, 139.6503));
    } catch (const Failure &) {
    }

    if (found.isEmpty()) {
        SearchLocationEntity tokyo;
        tokyo.id = QStringLiteral("tokyo");
        tokyo.address.name = QStringLiteral("Tokyo");
        tokyo.location = LocationPoint{35.6762, 139.6503};
        found.append(tokyo);
    }
    for (qsizetype i = 0; i < std::min<qsizetype>(found.size(), 2); ++i) {
        server().queue({status, zone});
        try {
            checkPlace(test::await(google.get(found[i])));
        } catch (const Failure &) {
        }
    }
    checkLog();
    return 0;
}
