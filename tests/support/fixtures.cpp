/*
 * Locates and reads test data below the directory named by HOURLUNE_FIXTURES; a file that cannot
 * be opened aborts the test run through qFatal.
 */
#include "support/fixtures.h"

#include <QFile>
#include <QtTest>

namespace hourlune::test {

QString fixturePath(const QString &relative) {
    const QString root = qEnvironmentVariable("HOURLUNE_FIXTURES");
    return root + QLatin1Char('/') + relative;
}

QByteArray readFixture(const QString &relative) {
    QFile file(fixturePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(file.fileName()));
    return file.readAll();
}

} // namespace hourlune::test
