#pragma once

#include "features/places/domain/repository/place_storage_repository.h"

#include <QString>
#include <memory>

class QSettings;

namespace hourlune {

// The places in the user's preferences (QSettings, native format): "places" is a list of JSON
// texts, "current_user_place" one JSON text. Texts that cannot be read are moved to
// "places_damaged" rather than dropped.
class PlaceLocalStorageRepository final : public PlaceStorageRepository {
public:
    static inline const QString kPlacesKey = QStringLiteral("places");
    static inline const QString kCurrentUserPlaceKey = QStringLiteral("current_user_place");
    static inline const QString kChosenUserPlaceKey = QStringLiteral("chosen_user_place");
    static inline const QString kDamagedPlacesKey = QStringLiteral("places_damaged");

    // Without settings, the application's default preferences store is used.
    explicit PlaceLocalStorageRepository(std::unique_ptr<QSettings> settings = {});
    ~PlaceLocalStorageRepository() override;

    QCoro::Task<QList<PlaceEntity>> getPlaces() override;
    QCoro::Task<> savePlaces(QList<PlaceEntity> places) override;
    QCoro::Task<std::optional<PlaceEntity>> getCurrentUserPlace() override;
    QCoro::Task<> saveCurrentUserPlace(PlaceEntity place) override;
    QCoro::Task<std::optional<PlaceEntity>> getChosenUserPlace() override;
    QCoro::Task<> saveChosenUserPlace(PlaceEntity place) override;
    QCoro::Task<> clearChosenUserPlace() override;

private:
    std::optional<PlaceEntity> readPlace(const QString &key, const QString &what);
    void keepDamaged(const QStringList &texts);
    void recoverFromWriteError();
    void ensureWritable(const QString &what);
    void sync(const QString &what);

    std::unique_ptr<QSettings> m_settings;
    QString m_fileName;
    int m_format = 0;
};

} // namespace hourlune
