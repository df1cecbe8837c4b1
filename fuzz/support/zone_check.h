#pragma once

#include "shared/domain/entities/timezone.h"
#include "support/fuzz_support.h"

#include <chrono>

namespace hourlune::fuzz {

// A zone id from outside resolves to a real zone or to none: real offsets lie within
// UTC-12..UTC+14 (a rule text such as "ABC-99" would make one 99 hours off).
inline void checkZone(const Timezone &zone) {
    const auto offset = zone.offsetAt(QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC));
    check(offset >= std::chrono::hours(-12) && offset <= std::chrono::hours(14),
          "a zone's offset is a real one", zone.location());
}

} // namespace hourlune::fuzz
