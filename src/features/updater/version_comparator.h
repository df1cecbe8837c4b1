#pragma once

#include <QString>

namespace hourlune {

// Compares two version texts the way appcast updaters do: numbers numerically, letters as
// pre-releases ("1.0b2" < "1.0"), missing trailing parts as zero ("1.10" == "1.10.0"), and
// everything from the first "-" ignored; periods, spaces and punctuation only separate parts.
// A build after "+" orders builds of one release and never makes a version older than the same
// release without one ("1.0+2" > "1.0", "1.0+b1" > "1.0", "1.0+9" < "1.0.1").
// A total order: antisymmetric and transitive for any texts, so the newest of a list does not
// depend on its order. Negative when a is older, 0 when equal, positive when a is newer.
int compareVersions(const QString &a, const QString &b);

} // namespace hourlune
