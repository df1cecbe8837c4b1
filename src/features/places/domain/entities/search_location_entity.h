#pragma once

#include "shared/domain/entities/location.h"

#include <QString>

namespace hourlune {

// One candidate place of a search, before its zone is known.
struct SearchLocationEntity {
    QString id; // "<source id>___<random suffix>": the same place found twice differs
    LocationAddress address;
    LocationPoint location;

    bool operator==(const SearchLocationEntity &other) const = default;
    QString toString() const {
        return QStringLiteral("SearchLocationEntity(%1, %2)").arg(id, address.name);
    }
};

} // namespace hourlune
