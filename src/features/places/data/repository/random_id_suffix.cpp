/*
 * Draws the random part of an id, one character at a time, from a fixed alphabet.
 */
#include "features/places/domain/repository/locations_repository.h"

#include <QRandomGenerator>

namespace hourlune {

QString randomIdSuffix() {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-";
    // The array size includes the closing null. bounded(64) yields 0 to 63, so the alphabet needs
    // exactly 64 characters.
    static_assert(sizeof kAlphabet - 1 == 64);
    // QRandomGenerator::system() reads the operating system's secure source.
    QString suffix(kIdSuffixLength, Qt::Uninitialized);
    for (QChar &c : suffix)
        c = QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(64)]);
    return suffix;
}

} // namespace hourlune
