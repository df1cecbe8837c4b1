/*
 * Turns the signals of a QGeoPositionInfoSource into awaitable answers. The source is made on
 * first use and kept for later lookups until an error or requestService() drops it. An access
 * error during a lookup is remembered, and checkPermission() reports it until requestPermission()
 * clears it.
 */
#include "features/places/data/device/qt_location_platform.h"

#include "shared/errors/failure.h"

#include <QFuture>
#include <QGeoPositionInfoSource>
#include <QPromise>
#include <QTimer>
#include <qcoro/qcorofuture.h>

namespace hourlune {

// The factory hands over ownership: m_source deletes what it returns, hence the null parent here.
QtLocationPlatform::QtLocationPlatform(SourceFactory factory, std::chrono::milliseconds timeLimit)
    : m_factory(factory ? std::move(factory)
                        : [] { return QGeoPositionInfoSource::createDefaultSource(nullptr); })
    , m_timeLimit(timeLimit) {}

// Defined here because the header only forward-declares QGeoPositionInfoSource, and unique_ptr
// needs the complete type to delete it.
QtLocationPlatform::~QtLocationPlatform() = default;

// A null from the factory is not remembered, so the next call asks the factory again.
QGeoPositionInfoSource *QtLocationPlatform::source() {
    if (!m_source)
        m_source.reset(m_factory());
    return m_source.get();
}

bool QtLocationPlatform::hasPermissionFlow() const {
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

QCoro::Task<bool> QtLocationPlatform::isLocationServiceEnabled() {
    QGeoPositionInfoSource *s = source();
    co_return s && s->supportedPositioningMethods() != QGeoPositionInfoSource::NoPositioningMethods;
}

QCoro::Task<bool> QtLocationPlatform::requestService() {
    // No system dialogue turns the service on from here; a fresh source sees whether the user
    // has started it meanwhile.
    m_source.reset();
    auto check = isLocationServiceEnabled();
    co_return co_await std::move(check);
}

// Knows only what earlier lookups met, so it answers granted before the first one.
QCoro::Task<PlatformPermission> QtLocationPlatform::checkPermission() {
    co_return m_accessDenied ? PlatformPermission::denied : PlatformPermission::granted;
}

QCoro::Task<PlatformPermission> QtLocationPlatform::requestPermission() {
    // The system prompts on the next request; whether it was granted shows in that request.
    m_accessDenied = false;
    co_return PlatformPermission::granted;
}

QCoro::Task<LocationReading> QtLocationPlatform::getCurrentPosition() {
    QGeoPositionInfoSource *s = source();
    if (!s)
        throw Failure(QStringLiteral("No location source is available"));

    // Shared by both handlers; whichever signal comes first finishes it, and the isFinished()
    // checks make the other one return.
    auto promise = std::make_shared<QPromise<LocationReading>>();
    QFuture<LocationReading> future = promise->future();
    promise->start();
    // Disconnected when the request is answered, so a late signal changes nothing.
    auto context = std::make_unique<QObject>();
    QObject::connect(s, &QGeoPositionInfoSource::positionUpdated, context.get(),
                     [promise](const QGeoPositionInfo &info) {
                         if (promise->future().isFinished())
                             return;
                         LocationReading reading;
                         const QGeoCoordinate coordinate = info.coordinate();
                         // An invalid coordinate still counts as an answer: the reading goes out
                         // with both values empty, not as a failure.
                         if (coordinate.isValid()) {
                             reading.latitude = coordinate.latitude();
                             reading.longitude = coordinate.longitude();
                         }
                         promise->addResult(reading);
                         promise->finish();
                     });
    QObject::connect(
        s, &QGeoPositionInfoSource::errorOccurred, context.get(),
        [this, s, promise](QGeoPositionInfoSource::Error error) {
            if (promise->future().isFinished())
                return;
            // A source that failed is not kept: GeoClue's leaves its request timer running,
            // which would wake the app once more for nothing. The next lookup makes a fresh one.
            QTimer::singleShot(0, s, [this, s] {
                // Deferred because the source is still emitting the signal being handled. With s
                // as context the call is dropped if s dies first, and the comparison spares a
                // newer source.
                if (m_source.get() == s)
                    m_source.reset();
            });
            // Thrown and caught on the spot to get an exception_ptr for the promise; co_await
            // rethrows it to the caller.
            try {
                switch (error) {
                case QGeoPositionInfoSource::AccessError:
                    m_accessDenied = true;
                    throw GeolocationPermissionDeniedException();
                case QGeoPositionInfoSource::UpdateTimeoutError:
                    throw Failure(QStringLiteral("No position came from the location service "
                                                 "in time"));
                case QGeoPositionInfoSource::ClosedError:
                    throw Failure(QStringLiteral("The location service closed"));
                default:
                    throw Failure(
                        QStringLiteral("The location service failed (%1)").arg(int(error)));
                }
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
    // Requested only after both connections exist, so an error emitted during this call is not
    // missed. The limit is passed in milliseconds: the default 35 s becomes 35000.
    s->requestUpdate(int(m_timeLimit.count()));
    // The context object lives in the coroutine frame, which keeps the connections up while this
    // waits.
    const LocationReading reading = co_await future;
    co_return reading;
}

} // namespace hourlune
