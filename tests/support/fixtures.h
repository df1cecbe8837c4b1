#pragma once

#include <QByteArray>
#include <QString>

namespace hourlune::test {

// Path of a file under tests/fixtures ("google/geocode_ok.json").
QString fixturePath(const QString &relative);
QByteArray readFixture(const QString &relative);

} // namespace hourlune::test
