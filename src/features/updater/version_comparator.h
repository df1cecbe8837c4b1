#pragma once

#include <QString>

namespace hourlune {

// Compares two version texts the way appcast updaters do: numbers numerically, letters as
// pre-releases ("1.0b2" < "1.0"), missing trailing parts as zero ("1.10" == "1.10.0"), and
// everything from the first "-" ignored; periods, spaces and punctuation only separate parts.
// A total order: antisymmetric and transitive for any texts, so the newest of a list does not
// depend on its order. Negative when a is older, 0 when equal, positive when a is newer.
int compareVersions(const QString &a, const QString &b);

} // namespace hourlune
