/*
 * Looks up the device's position through a `LocationPlatform` in a fixed order: service,
 * permission, position. Each step is awaited before the next starts, and a refused request ends
 * the lookup with an exception, so no position is asked for after one.
 */
#include "features/places/data/device/geolocation.h"

#include <QDebug>

namespace hourlune {

QString locationPermissionText(LocationPermission permission) {
    switch (permission) {
    case LocationPermission::denied:
        return QStringLiteral("LocationPermission.denied");
    case LocationPermission::deniedForever:
        return QStringLiteral("LocationPermission.deniedForever");
    case LocationPermission::granted:
        return QStringLiteral("LocationPermission.granted");
    }
    // Reached only by a value outside the enum, which gives a null string.
    return {};
}

// `platform` is taken by value, so the coroutine's own copy keeps the platform alive while it is
// suspended.
QCoro::Task<LocationReading> determinePosition(std::shared_ptr<LocationPlatform> platform) {
    auto checkService = platform->isLocationServiceEnabled();
    const bool serviceOn = co_await std::move(checkService);
    if (!serviceOn) {
        auto requestService = platform->requestService();
        const bool serviceTurnedOn = co_await std::move(requestService);
        if (!serviceTurnedOn)
            throw GeolocationPermissionDeniedForeverException();
    }
    auto checkPermission = platform->checkPermission();
    const PlatformPermission permission = co_await std::move(checkPermission);
    // With `granted` the user is not asked again.
    if (permission == PlatformPermission::denied) {
        auto requestPermission = platform->requestPermission();
        const PlatformPermission answer = co_await std::move(requestPermission);
        if (answer != PlatformPermission::granted)
            throw GeolocationPermissionDeniedException();
    }
    auto getCurrentPosition = platform->getCurrentPosition();
    co_return co_await std::move(getCurrentPosition);
}

} // namespace hourlune
