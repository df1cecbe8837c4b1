#pragma once

#include "features/places/data/device/geolocation.h"

#include <QPointer>
#include <chrono>
#include <functional>

class QGeoPositionInfoSource;
class QObject;

namespace hourlune {

// The device's location service through QtPositioning (GeoClue on Linux, Core Location on
// macOS). Qt 6.4 has no permission API: the system asks the user itself on the first request,
// and an access error stands for a refusal.
class QtLocationPlatform final : public LocationPlatform {
public:
    // Makes the position source; nullptr when there is none. The default is the system's.
    using SourceFactory = std::function<QGeoPositionInfoSource *()>;
    // A little longer than the places state's own 30-second limit, so that a silent service
    // ends as "no position in time" there rather than as a failure of the source here.
    static constexpr std::chrono::seconds kDefaultTimeLimit{35};

    explicit QtLocationPlatform(SourceFactory factory = {},
                                std::chrono::milliseconds timeLimit = kDefaultTimeLimit);
    ~QtLocationPlatform() override;

    QCoro::Task<bool> isLocationServiceEnabled() override;
    QCoro::Task<bool> requestService() override;
    QCoro::Task<PlatformPermission> checkPermission() override;
    QCoro::Task<PlatformPermission> requestPermission() override;
    // One update within the time limit. Throws GeolocationPermissionDeniedException on an access
    // error and Failure on a time-out or a broken source.
    QCoro::Task<LocationReading> getCurrentPosition() override;
    // macOS only: GeoClue on Linux has no dialogue the app could open.
    bool hasPermissionFlow() const override;

private:
    QGeoPositionInfoSource *source();

    SourceFactory m_factory;
    std::chrono::milliseconds m_timeLimit;
    std::unique_ptr<QGeoPositionInfoSource> m_source;
    bool m_accessDenied = false;
};

} // namespace hourlune
