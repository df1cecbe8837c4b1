#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>

namespace hourlune {

// The app's view of the location permission, after the last device lookup.
enum class LocationPermission { denied, deniedForever, granted };
// "LocationPermission.denied" and so on.
QString locationPermissionText(LocationPermission permission);

// The user did not grant the permission when asked.
class GeolocationPermissionDeniedException : public std::runtime_error {
public:
    GeolocationPermissionDeniedException()
        : std::runtime_error("GeolocationPermissionDeniedException") {}
};

// The location service is off and stayed off (or no position came in time).
class GeolocationPermissionDeniedForeverException : public std::runtime_error {
public:
    GeolocationPermissionDeniedForeverException()
        : std::runtime_error("GeolocationPermissionDeniedForeverException") {}
};

// What the platform says about the permission.
enum class PlatformPermission { granted, grantedLimited, denied, deniedForever };

// A position; either coordinate may be missing when the platform could not tell.
struct LocationReading {
    std::optional<double> latitude;
    std::optional<double> longitude;
};

// The five operations of the device's location service that the app uses.
class LocationPlatform {
public:
    virtual ~LocationPlatform() = default;
    virtual QCoro::Task<bool> isLocationServiceEnabled() = 0;
    // Asks the user to turn the service on; whether it is on afterwards.
    virtual QCoro::Task<bool> requestService() = 0;
    virtual QCoro::Task<PlatformPermission> checkPermission() = 0;
    // Asks the user; the status afterwards.
    virtual QCoro::Task<PlatformPermission> requestPermission() = 0;
    virtual QCoro::Task<LocationReading> getCurrentPosition() = 0;
    // Whether the system asks the user for the permission and has a settings page to grant it
    // later; where it has not, a refusal is nothing the user can act on in the app.
    virtual bool hasPermissionFlow() const { return true; }
};

// The device's position, asking for the service and the permission where needed. Throws
// GeolocationPermissionDeniedForeverException when the service stays off,
// GeolocationPermissionDeniedException when the user declines, or the platform's own failure.
// Sets no time limit of its own.
QCoro::Task<LocationReading> determinePosition(std::shared_ptr<LocationPlatform> platform);

} // namespace hourlune
