// How often the app's clocks wake the process: the app clock on the system's wall clock and the
// places state, wired as the app wires them (the system zone read on every tick), with the
// popover shown and hidden. Real time, one minute each by default (a number of minutes as the
// first argument). Goals: one wake-up a minute shown, none hidden; every tick within a second
// after the minute.
#include "features/main/bloc/app/app_bloc.h"
#include "features/places/bloc/places/places_bloc.h"
#include "features/places/data/repository/place_local_storage.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>
#include <algorithm>
#include <sys/resource.h>

using namespace hourlune;

namespace {

// Times the main thread went to sleep and was woken.
long sleepsOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

struct Phase {
    double wakeUpsPerMinute = 0;
    int ticks = 0;
    qint64 latestTickMs = 0; // after the minute
};

Phase run(AppBloc &clock, bool shown, int minutes) {
    Phase phase;
    QMetaObject::Connection onTick = QObject::connect(&clock, &BlocBase::stateChanged, [&] {
        ++phase.ticks;
        const qint64 ms = clock.now().toMSecsSinceEpoch() % 60000;
        phase.latestTickMs = std::max(phase.latestTickMs, ms);
    });
    clock.setTicking(shown);
    phase.ticks = 0; // the reading on showing is no wake-up
    const long before = sleepsOfThisThread();
    QTimer::singleShot(std::chrono::minutes(minutes), Qt::PreciseTimer, qApp,
                       &QCoreApplication::quit);
    QCoreApplication::exec();
    // Less the wake-up that ended the phase.
    phase.wakeUpsPerMinute = double(sleepsOfThisThread() - before - 1) / minutes;
    QObject::disconnect(onTick);
    return phase;
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const int minutes = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 1;
    QTemporaryDir dir;
    auto storage = std::make_shared<PlaceLocalStorageRepository>(std::make_unique<QSettings>(
        dir.filePath(QStringLiteral("places.ini")), QSettings::IniFormat));
    PlacesBloc places(storage,
                      []() -> QCoro::Task<LocationReading> { co_return LocationReading{}; });
    AppBloc clock;
    QObject::connect(&clock, &AppBloc::refreshing, &places, &PlacesBloc::checkSystemZone);
    places.load();
    // Let the load settle.
    QTimer::singleShot(500, &app, &QCoreApplication::quit);
    QCoreApplication::exec();

    QTextStream out(stdout);
    const Phase shown = run(clock, true, minutes);
    out << "app clock, shown:  " << shown.wakeUpsPerMinute << " wake-ups per minute (goal 1), "
        << shown.ticks << " ticks in " << minutes << " min, latest " << shown.latestTickMs
        << " ms after the minute (goal < 1000)\n";
    out.flush();
    const Phase hidden = run(clock, false, minutes);
    out << "app clock, hidden: " << hidden.wakeUpsPerMinute << " wake-ups per minute (goal 0), "
        << hidden.ticks << " ticks\n";
    return 0;
}
