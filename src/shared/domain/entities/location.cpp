#include "shared/domain/entities/location.h"

namespace hourlune {

QString LocationPoint::toString() const
{
    return QStringLiteral("LocationPoint(%1, %2)").arg(latitude, 0, 'g', 17).arg(longitude, 0, 'g', 17);
}

QString LocationAddress::toString() const
{
    return QStringLiteral("LocationAddress(%1, %2, %3)").arg(name, description, country);
}

} // namespace hourlune
