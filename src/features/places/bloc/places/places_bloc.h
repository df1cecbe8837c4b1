#pragma once

#include "features/places/bloc/places/places_bloc_state.h"
#include "features/places/domain/repository/locations_repository.h"
#include "features/places/domain/repository/place_storage_repository.h"
#include "shared/bloc/bloc.h"

#include <QSet>
#include <QTimer>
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
//
// The header's place (`shownUserPlace`) is the one the user set, else the device's. Where the
// platform has no permission dialogue (Linux), a missing, failing or refused location service is
// nothing the user can act on: the city of the system's time zone stands in, and the system zone
// is checked again whenever asked (the app clock asks on every tick and when the system reports a
// zone change) so that the header follows a change of it.
class PlacesBloc : public Bloc<PlacesBlocState> {
    Q_OBJECT
    Q_PROPERTY(QVariantList places READ placesForQml NOTIFY stateChanged)
    // The place the header shows (see shownUserPlace).
    Q_PROPERTY(QVariantMap currentUserPlace READ currentUserPlaceForQml NOTIFY stateChanged)
    Q_PROPERTY(bool isUserPlaceChosen READ isUserPlaceChosen NOTIFY stateChanged)
    // The platform asks the user for the location permission and has a settings page for it.
    Q_PROPERTY(bool hasPermissionFlow READ hasPermissionFlow CONSTANT)
    Q_PROPERTY(QString permission READ permissionName NOTIFY stateChanged)
    Q_PROPERTY(bool isUserLocationLoading READ isUserLocationLoading NOTIFY stateChanged)
    Q_PROPERTY(bool isLoaded READ isLoaded NOTIFY stateChanged)

public:
    using PositionSource = std::function<QCoro::Task<LocationReading>()>;
    // The system's time zone id, read on every check.
    using SystemZoneSource = std::function<QString()>;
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
    // Given before the first load; by default the platform's answer and the system's zone,
    // read when checkSystemZone is called and, with an `interval`, that often from the load on.
    void setPermissionFlow(bool has) { m_permissionFlow = has; }
    void setSystemZoneSource(SystemZoneSource source,
                             std::chrono::milliseconds interval = std::chrono::milliseconds(0));

    bool hasPermissionFlow() const { return m_permissionFlow; }
    bool isUserPlaceChosen() const { return state().chosenUserPlace.has_value(); }
    // The user's own place if set; else the device's place where the platform asks for the
    // permission, or where it was found in this run; else the stored device place if it lies
    // in the system zone, else the system zone's place.
    std::optional<PlaceEntity> shownUserPlace() const;

    QVariantList placesForQml() const;
    QVariantMap currentUserPlaceForQml() const;
    QString permissionName() const;
    bool isUserLocationLoading() const { return state().isUserLocationLoading; }

    Q_INVOKABLE void load() { add(PlacesBlocEventLoad{}); }
    // Only the stored list and places, read at once: the screen shows them in its first frame,
    // before the rest of `load` runs.
    Q_INVOKABLE void readStored() { add(PlacesBlocEventLoad{true}); }
    Q_INVOKABLE void getUserLocation() { add(PlacesBlocEventGetUserLocation{}); }
    // Clears the user's own place ("Use my location").
    Q_INVOKABLE void useDeviceLocation() { add(PlacesBlocEventUseDeviceLocation{}); }
    // Reads the system's zone now; a change is taken up.
    Q_INVOKABLE void checkSystemZone();
    Q_INVOKABLE void deletePlace(const QString &id);
    Q_INVOKABLE void movePlace(const QString &id, int newIndex);

    // The id a stored copy gets when its id was already taken: the same source id with a new
    // random suffix (`taken` holds the ids in use).
    static QString freshId(const QString &id, const QSet<QString> &taken);

    // A place as QML sees it: id, name, title, description, timezone, latitude, longitude.
    static QVariantMap toQml(const PlaceEntity &place);
    // How many maps toQml has made in this process (the start-up bench prints it).
    static quint64 qmlMapCount();

Q_SIGNALS:
    // A create was refused: the place with this id is already in the list.
    void alreadyListed(const QString &id);

private:
    QCoro::Task<> _onLoad(PlacesBlocEventLoad event, Emitter emit);
    QCoro::Task<> _onGetUserLocation(PlacesBlocEventGetUserLocation event, Emitter emit);
    void _onSetUserPlace(PlacesBlocEventSetUserPlace event, Emitter emit);
    void _onUseDeviceLocation(PlacesBlocEventUseDeviceLocation event, Emitter emit);
    QCoro::Task<> _onSystemZone(PlacesBlocEventSystemZone event, Emitter emit);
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
    bool m_permissionFlow = false;
    SystemZoneSource m_systemZoneSource;
    QString m_systemZone;
    QTimer *m_zoneTimer = nullptr;
    // The user set or cleared their own place while the stored one was being read.
    bool m_chosenChanged = false;
    bool m_loaded = false;
    bool m_reading = false;
    QList<ListChange> m_unsaved;
};

} // namespace hourlune
