/*
 * Checks how a position is looked up and which refusal comes out when there is none. The lookup
 * runs over two kinds of platform: ScriptedPlatform, whose list of calls shows the order of the
 * questions and where they stop, and QtLocationPlatform, whose factory hands it a replayed source,
 * a failing one or none. The outcome function turns a position or an exception into a word, so
 * that both data tables can compare plain strings. The answers come through coroutines and timers,
 * so test::await and the QTRY macros wait for them.
 */
#include "features/places/data/device/geolocation.h"
#include "features/places/data/device/qt_location_platform.h"
#include "nmea_replay.h"
#include "shared/errors/failure.h"
#include "support/await.h"

#include <QGeoPositionInfoSource>
#include <QTimer>
#include <QtTest>

using namespace hourlune;

namespace {

// The five operations, answering as a test says and noting what was asked.
class ScriptedPlatform final : public LocationPlatform {
public:
    bool serviceOn = true;
    // Counts only once requestService is called. serviceOn stays false then, so the lookup has to
    // go by this answer and not by a second check.
    bool serviceAfterAsking = false;
    PlatformPermission permission = PlatformPermission::granted;
    PlatformPermission permissionAfterAsking = PlatformPermission::granted;
    QStringList calls;

    QCoro::Task<bool> isLocationServiceEnabled() override {
        calls.append(QStringLiteral("service"));
        co_return serviceOn;
    }
    QCoro::Task<bool> requestService() override {
        calls.append(QStringLiteral("askService"));
        co_return serviceAfterAsking;
    }
    QCoro::Task<PlatformPermission> checkPermission() override {
        calls.append(QStringLiteral("permission"));
        co_return permission;
    }
    QCoro::Task<PlatformPermission> requestPermission() override {
        calls.append(QStringLiteral("askPermission"));
        co_return permissionAfterAsking;
    }
    QCoro::Task<LocationReading> getCurrentPosition() override {
        calls.append(QStringLiteral("position"));
        // Both numbers are exact in binary, so they print as "1.5,2.5" without rounding.
        co_return LocationReading{1.5, 2.5};
    }
};

// A source that answers every request with one error, as GeoClue does when it is missing or
// refuses.
class FailingSource final : public QGeoPositionInfoSource {
public:
    // Without a parent, the source lives until whoever received it from the factory deletes it.
    explicit FailingSource(Error answer)
        : QGeoPositionInfoSource(nullptr)
        , m_answer(answer) {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return m_error; }
    void startUpdates() override {}
    void stopUpdates() override {}
    // Like GeoClue's, the request's own timer runs on after the error.
    void requestUpdate(int timeout) override {
        // Nothing listens to this timer; it stands for a wake-up still pending. As a child of the
        // source it can only end early if the source is destroyed.
        m_requestTimer.start(timeout);
        // The error comes after requestUpdate has returned, so the caller can already be waiting
        // for it. With this as context, the shot is dropped if the source is deleted first.
        QTimer::singleShot(1, this, [this] {
            // Set before the signal, so a slot that calls error() reads the same value that the
            // signal carries.
            m_error = m_answer;
            Q_EMIT errorOccurred(m_answer);
        });
    }

    QTimer m_requestTimer{this};

private:
    Error m_answer;
    Error m_error = NoError;
};

// The two permission exceptions are caught first and keep their own words; a Failure beyond those
// becomes "failure". An exception of another type is not caught here.
QString outcome(std::shared_ptr<LocationPlatform> platform) {
    try {
        const LocationReading reading = test::await(determinePosition(platform));
        return QStringLiteral("position %1,%2").arg(*reading.latitude).arg(*reading.longitude);
    } catch (const GeolocationPermissionDeniedException &) {
        return QStringLiteral("denied");
    } catch (const GeolocationPermissionDeniedForeverException &) {
        return QStringLiteral("deniedForever");
    } catch (const Failure &failure) {
        return QStringLiteral("failure");
    }
}

} // namespace

class TestGeolocation : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void determinePosition_data() {
        QTest::addColumn<bool>("serviceOn");
        QTest::addColumn<bool>("serviceAfterAsking");
        QTest::addColumn<PlatformPermission>("permission");
        QTest::addColumn<PlatformPermission>("permissionAfterAsking");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QStringList>("calls");
        using P = PlatformPermission;
        // A service that stays off ends as deniedForever, and the permission is not even looked
        // at.
        QTest::newRow("service off and stays off")
            << false << false << P::granted << P::granted << "deniedForever"
            << QStringList{"service", "askService"};
        // "service" appears once: after a yes the lookup goes on to the permission without
        // checking the service again.
        QTest::newRow("service turned on when asked")
            << false << true << P::granted << P::granted << "position 1.5,2.5"
            << QStringList{"service", "askService", "permission", "position"};
        // The answer after asking is set to denied on purpose: a needless dialogue would change
        // the outcome as well as the list of calls.
        QTest::newRow("granted: no dialogue")
            << true << false << P::granted << P::denied << "position 1.5,2.5"
            << QStringList{"service", "permission", "position"};
        QTest::newRow("denied, user grants")
            << true << false << P::denied << P::granted << "position 1.5,2.5"
            << QStringList{"service", "permission", "askPermission", "position"};
        QTest::newRow("denied, user declines")
            << true << false << P::denied << P::denied << "denied"
            << QStringList{"service", "permission", "askPermission"};
        // A limited grant counts differently by when it comes: as the answer to the dialogue it
        // ends in denied, while in the last row, found at the first check, it leads to a position.
        QTest::newRow("denied, limited grant is not enough")
            << true << false << P::denied << P::grantedLimited << "denied"
            << QStringList{"service", "permission", "askPermission"};
        QTest::newRow("denied forever is not asked")
            << true << false << P::deniedForever << P::granted << "position 1.5,2.5"
            << QStringList{"service", "permission", "position"};
        QTest::newRow("limited is not asked")
            << true << false << P::grantedLimited << P::denied << "position 1.5,2.5"
            << QStringList{"service", "permission", "position"};
    }
    void determinePosition() {
        QFETCH(bool, serviceOn);
        QFETCH(bool, serviceAfterAsking);
        QFETCH(PlatformPermission, permission);
        QFETCH(PlatformPermission, permissionAfterAsking);
        QFETCH(QString, outcome);
        QFETCH(QStringList, calls);
        auto platform = std::make_shared<ScriptedPlatform>();
        platform->serviceOn = serviceOn;
        platform->serviceAfterAsking = serviceAfterAsking;
        platform->permission = permission;
        platform->permissionAfterAsking = permissionAfterAsking;
        // The fetched column hides the function of the same name, hence the leading colons.
        QCOMPARE(::outcome(platform), outcome);
        QCOMPARE(platform->calls, calls);
    }

    void replaysARecordedPosition() {
        auto platform = std::make_shared<QtLocationPlatform>(
            [] { return test::nmeaReplay(test::londonNmea()); }, std::chrono::seconds(5));
        // Qualified because the test method of this name would be found first.
        const LocationReading reading = test::await(hourlune::determinePosition(platform));
        QVERIFY(reading.latitude && reading.longitude);
        // Compared within 0.0001 degrees, about 11 m of latitude, as NMEA writes degrees and
        // decimal minutes and the conversion need not be exact.
        QVERIFY(qAbs(*reading.latitude - 51.5074) < 1e-4);
        // West is negative: a reading of -0.1278 plus 0.1278 gives about 0.
        QVERIFY(qAbs(*reading.longitude + 0.1278) < 1e-4);
    }

    void platformOutcomes_data() {
        QTest::addColumn<int>("source"); // -1: none; else the error every request gets
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("no source: service off") << -1 << "deniedForever"
                                                << "deniedForever";
        QTest::newRow("access error: permission denied")
            << int(QGeoPositionInfoSource::AccessError) << "denied"
            << "denied";
        // A timeout says nothing about permission, so it must not come out as either kind of
        // denied.
        QTest::newRow("no answer in time: the source's own failure")
            << int(QGeoPositionInfoSource::UpdateTimeoutError) << "failure"
            << "failure";
    }
    void platformOutcomes() {
        QFETCH(int, source);
        QFETCH(QString, first);
        QFETCH(QString, second);
        // A QPointer turns null when its source is deleted, which is how the test sees that
        // happen. The list is declared before the platform because the factory refers to it and
        // must not outlive it.
        QList<QPointer<FailingSource>> made;
        auto platform = std::make_shared<QtLocationPlatform>(
            [source, &made]() -> QGeoPositionInfoSource * {
                if (source < 0)
                    return nullptr;
                made << new FailingSource(QGeoPositionInfoSource::Error(source));
                return made.last();
            },
            std::chrono::seconds(30));
        // The source answers after 1 ms and the platform would wait 30 s, so it is the error that
        // decides the outcome here, not the platform's own limit.
        QCOMPARE(outcome(platform), first);
        // The failed source goes with its request timer: nothing wakes the app 30 s later.
        if (source >= 0) {
            // Waits with events running, as the source may be deleted only after the lookup has
            // already returned.
            QTRY_VERIFY(made.value(0).isNull());
        }
        // After a refusal the next lookup asks again rather than giving up for good.
        QCOMPARE(outcome(platform), second);
        // Has to be denied and not deniedForever: in determinePosition only denied leads to
        // requestPermission, as the table above shows.
        if (source == int(QGeoPositionInfoSource::AccessError))
            QCOMPARE(test::await(platform->checkPermission()), PlatformPermission::denied);
    }

    // Only macOS asks for the permission and has a page to grant it later: elsewhere the header
    // offers neither and shows the system zone's city instead.
    void permissionFlowOnlyOnMacOS() {
        // The factory gives no source, so the answer has to depend on the system alone.
        const QtLocationPlatform platform([] { return nullptr; });
#ifdef Q_OS_MACOS
        QVERIFY(platform.hasPermissionFlow());
#else
        QVERIFY(!platform.hasPermissionFlow());
#endif
    }

    void permissionTexts() {
        QCOMPARE(locationPermissionText(LocationPermission::denied),
                 QStringLiteral("LocationPermission.denied"));
        QCOMPARE(locationPermissionText(LocationPermission::deniedForever),
                 QStringLiteral("LocationPermission.deniedForever"));
        QCOMPARE(locationPermissionText(LocationPermission::granted),
                 QStringLiteral("LocationPermission.granted"));
    }
};

// Needs no display, but still has the event loop that the timers and awaited lookups run on.
QTEST_GUILESS_MAIN(TestGeolocation)
#include "test_geolocation.moc"
