#pragma once

#include <QFile>
#include <QNmeaPositionInfoSource>
#include <QTemporaryFile>
#include <memory>

namespace hourlune::test {

// A recorded NMEA log of a receiver in central London (51.5074 N, 0.1278 W).
inline QByteArray londonNmea() {
    return QByteArrayLiteral(
        "$GPRMC,120000.00,A,5130.444,N,00007.668,W,0.0,0.0,150124,,,A*40\r\n"
        "$GPGGA,120000.00,5130.444,N,00007.668,W,1,08,0.9,11.0,M,45.0,M,,*41\r\n");
}

// A position source that replays `log` (the source owns its file).
inline QGeoPositionInfoSource *nmeaReplay(const QByteArray &log) {
    auto *source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode);
    auto *file = new QTemporaryFile(source);
    if (!file->open() || file->write(log) != log.size() || !file->seek(0))
        qFatal("cannot write the NMEA log");
    source->setDevice(file);
    return source;
}

} // namespace hourlune::test
