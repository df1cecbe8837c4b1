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
    return {};
}

QCoro::Task<LocationReading> determinePosition(std::shared_ptr<LocationPlatform> platform) {
    if (!co_await platform->isLocationServiceEnabled()) {
        if (!co_await platform->requestService()) {
            qDebug("TH");
            throw GeolocationPermissionDeniedForeverException();
        }
    }
    if (co_await platform->checkPermission() == PlatformPermission::denied) {
        if (co_await platform->requestPermission() != PlatformPermission::granted) {
            qDebug("DIS");
            throw GeolocationPermissionDeniedException();
        }
    }
    co_return co_await platform->getCurrentPosition();
}

} // namespace hourlune
