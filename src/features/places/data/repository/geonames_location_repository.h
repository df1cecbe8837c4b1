#pragma once

#include "features/places/domain/repository/locations_repository.h"

#include <memory>

namespace hourlune {

class GeonamesIndex;

// Place search without network or key, on the offline city database, answering in the UI
// language. Every query runs on a worker thread.
class GeonamesLocationsRepository final : public LocationsRepository {
public:
    // `language`: the UI language ("en", "ru"); cities are named in it where the database
    // knows the name.
    explicit GeonamesLocationsRepository(QString language = QStringLiteral("en"));
    // Answers from `index` (another database, e.g. a small one) instead of the installed one.
    explicit GeonamesLocationsRepository(std::shared_ptr<const GeonamesIndex> index);
    const QString &language() const { return m_language; }

    // A point farther than this from every known city has no city.
    static constexpr double kMaxCityDistanceKm = 200.0;
    static constexpr int kSearchLimit = 20;

    QCoro::Task<QList<SearchLocationEntity>> search(QString text) override;
    QCoro::Task<QList<SearchLocationEntity>> searchByLocation(double latitude,
                                                              double longitude) override;
    QCoro::Task<Place> get(SearchLocationEntity candidate) override;
    QCoro::Task<std::optional<Place>> placeOfZone(QString zone) override;
    // Makes the installed database's index for the language on a worker.
    void prepare() override;

    // Starts building the language's index on a worker thread and returns; searches wait for
    // it rather than build it again.
    static void prepareInBackground(const QString &language);
    // Builds the index now (on a worker thread) so the first search answers at once.
    QCoro::Task<> warmUp();
    static QCoro::Task<> warmUp(QString language);

private:
    QString m_language;
    std::shared_ptr<const GeonamesIndex> m_index; // none: the installed database's
};

} // namespace hourlune
