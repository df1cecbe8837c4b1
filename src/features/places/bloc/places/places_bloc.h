#pragma once

#include "features/places/bloc/places/places_bloc_state.h"
#include "features/places/domain/repository/locations_repository.h"
#include "features/places/domain/repository/place_storage_repository.h"
#include "shared/bloc/bloc.h"

#include <QSet>
#include <QVariantList>
#include <QVariantMap>
#include <chrono>
#include <functional>
#include <memory>

namespace hourlune {

// The user's ordered places and the device's own place. Every list change is stored, but only
// once the stored list has been read: a list that could not be read is never overwritten. A
// read that fails is tried again, more slowly each time; changes made meanwhile are kept and
// applied on top of the stored list once it has been read, then stored. Ids are unique in the
// list: a place whose id is already listed is not added again (`alreadyListed` tells the screen
// to show the listed one), and a stored list holding one id twice gets fresh ids for the later
// copies when it is read.
class PlacesBloc : public Bloc<PlacesBlocState> {
    Q_OBJECT
    Q_PROPERTY(QVariantList places READ placesForQml NOTIFY stateChanged)
    Q_PROPERTY(QVariantMap currentUserPlace READ currentUserPlaceForQml NOTIFY stateChanged)
    Q_PROPERTY(QString permission READ permissionName NOTIFY stateChanged)
    Q_PROPERTY(bool isUserLocationLoading READ isUserLocationLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY stateChanged)

public:
    using PositionSource = std::function<QCoro::Task<LocationReading>()>;
    static constexpr std::chrono::seconds kLocationTimeLimit{30};

    // Without a position source the device's location service is used.
    explicit PlacesBloc(std::shared_ptr<PlaceStorageRepository> storage,
                        PositionSource positionSource = {},
                        std::chrono::milliseconds locationTimeLimit = kLocationTimeLimit,
                        QObject *parent = nullptr);
    ~PlacesBloc() override;

    // Given by the main screen before the first load.
    void setLocationsRepository(std::shared_ptr<LocationsRepository> locations);
    std::shared_ptr<LocationsRepository> locationsRepository() const { return m_locations; }

    bool isLoaded() const { return m_loaded; }
    bool lists(const QString &id) const { return findById(id) != nullptr; }
    // The id of a listed place found from the same source place as `id` (the part before the
    // random suffix: the same city chosen again), or an empty text.
    QString listedFromSameSource(const QString &id) const;
    // Wait before the first retry of a failed read; doubled after each failure up to a minute.
    void setReadRetryDelay(std::chrono::milliseconds delay) { m_readRetryDelay = delay; }

    QVariantList placesForQml() const;
    QVariantMap currentUserPlaceForQml() const;
    QString permissionName() const;
    bool isUserLocationLoading() const { return state().isUserLocationLoading; }

    Q_INVOKABLE void load() { add(PlacesBlocEventLoad{}); }
    Q_INVOKABLE void getUserLocation() { add(PlacesBlocEventGetUserLocation{}); }
    Q_INVOKABLE void deletePlace(const QString &id);
    Q_INVOKABLE void movePlace(const QString &id, int newIndex);

    // The id a stored copy gets when its id was already taken: the same source id with a new
    // random suffix (`taken` holds the ids in use).
    static QString freshId(const QString &id, const QSet<QString> &taken);

    // A place as QML sees it: id, name, title, description, timezone, latitude, longitude.
    static QVariantMap toQml(const PlaceEntity &place);

Q_SIGNALS:
    // A create was refused: the place with this id is already in the list.
    void alreadyListed(const QString &id);

private:
    QCoro::Task<> _onLoad(PlacesBlocEventLoad event, Emitter emit);
    QCoro::Task<> _onGetUserLocation(PlacesBlocEventGetUserLocation event, Emitter emit);
    void _onCreate(PlacesBlocEventCreate event, Emitter emit);
    void _onDelete(PlacesBlocEventDelete event, Emitter emit);
    void _onMove(PlacesBlocEventMove event, Emitter emit);

    void _savePlaces();
    const PlaceEntity *findById(const QString &id) const;
    // Applies a list change to the state; before the stored list is read it is also kept to be
    // applied to that list later.
    using ListChange = std::function<void(QList<PlaceEntity> &list, qsizetype storedCount)>;
    void change(Emitter &emit, ListChange apply);

    std::shared_ptr<PlaceStorageRepository> m_storage;
    std::shared_ptr<LocationsRepository> m_locations;
    PositionSource m_positionSource;
    std::chrono::milliseconds m_locationTimeLimit;
    std::chrono::milliseconds m_readRetryDelay{2000};
    bool m_loaded = false;
    bool m_reading = false;
    QList<ListChange> m_unsaved;
};

} // namespace hourlune
