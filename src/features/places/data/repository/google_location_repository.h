#pragma once

#include "features/places/domain/repository/locations_repository.h"

#include <QLocale>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

namespace hourlune {

class NetworkAccessManager;

// The Google Geocoding and Time Zone web services. Keeps no state between calls.
class GoogleLocationsRepository final : public LocationsRepository {
public:
    using MillisecondsClock = std::function<qint64()>;

    // `host` is scheme and authority ("https://maps.googleapis.com"); empty means the build
    // setting. `clock` gives the time sent with zone lookups.
    GoogleLocationsRepository(QString apiKey, const QLocale &locale, QString host = {},
                              MillisecondsClock clock = {});
    ~GoogleLocationsRepository() override;

    QCoro::Task<QList<SearchLocationEntity>> search(QString text) override;
    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double latitude,
                                                              double longitude) override;
    QCoro::Task<Place> get(SearchLocationEntity candidate) override;
    // From the offline city database, in the same language.
    QCoro::Task<std::optional<Place>> placeOfZone(QString zone) override;

    const QString &language() const { return m_language; }

private:
    QCoro::Task<nlohmann::ordered_json> request(QString path, QList<QPair<QString, QString>> query,
                                                QString service);

    QString m_apiKey;
    QString m_language;
    QUrl m_host;
    MillisecondsClock m_clock;
    std::unique_ptr<NetworkAccessManager> m_network;
};

// Query value forms: the shortest text that reads back to the same double, never with an
// exponent, with ".0" on whole numbers (37 -> "37.0").
QString formatQueryNumber(double value);
// The language Google is asked to answer in: the locale's language code ("en", "ru").
QString googleLanguage(const QLocale &locale);

} // namespace hourlune
