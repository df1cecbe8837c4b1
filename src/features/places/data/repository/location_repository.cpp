/*
 * Chooses the source of place lookups when called, from the key in the environment file, behind
 * one shared interface.
 */
#include "features/places/data/repository/location_repository.h"

#include "features/config/env.h"
#include "features/places/data/repository/geonames_location_repository.h"
#include "features/places/data/repository/google_location_repository.h"

namespace hourlune {

std::shared_ptr<LocationsRepository> makeLocationsRepository(const QLocale &locale) {
    const QString key = QStringLiteral("GOOGLE_MAP_API_KEY");
    const Env &env = Env::instance();
    // A key of only spaces counts as missing.
    if (env.contains(key) && !env.get(key).trimmed().isEmpty())
        return std::make_shared<GoogleLocationsRepository>(env.get(key).trimmed(), locale);
    // The C locale names no language, so "en" stands in; a German locale gives "de".
    return std::make_shared<GeonamesLocationsRepository>(
        locale.language() == QLocale::C ? QStringLiteral("en")
                                        : QLocale::languageToCode(locale.language()));
}

} // namespace hourlune
