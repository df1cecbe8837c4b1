/*
 * Builds changed copies of the places state and writes a state out as text; neither touches the
 * state it is called on.
 */
#include "features/places/bloc/places/places_bloc_state.h"

#include <QStringList>

namespace hourlune {

// The chosen place, the system zone and the zone's place have no parameter here: they come along
// with the copy of `*this`, so a new value for them has to be set on the returned state.
PlacesBlocState PlacesBlocState::copyWith(std::optional<QList<PlaceEntity>> places_,
                                          std::optional<PlaceEntity> currentUserPlace_,
                                          std::optional<LocationPermission> permission_,
                                          std::optional<bool> isUserLocationLoading_) const {
    PlacesBlocState next = *this;
    // An empty list counts as given: passing it empties `places`.
    if (places_)
        next.places = std::move(*places_);
    if (currentUserPlace_)
        next.currentUserPlace = std::move(currentUserPlace_);
    if (permission_)
        next.permission = *permission_;
    if (isUserLocationLoading_)
        next.isUserLocationLoading = *isUserLocationLoading_;
    return next;
}

QString PlacesBlocState::toString() const {
    QStringList ids;
    for (const PlaceEntity &place : places)
        ids.append(place.id);
    // One `arg` call fills all six markers at once, so a `%1` inside a place's text is not taken
    // for a marker.
    return QStringLiteral("PlacesBlocState(places: [%1], currentUserPlace: %2, permission: %3, "
                          "isUserLocationLoading: %4, chosenUserPlace: %5, systemZone: %6)")
        .arg(ids.join(QStringLiteral(", ")),
             currentUserPlace ? currentUserPlace->toString() : QStringLiteral("null"),
             locationPermissionText(permission),
             isUserLocationLoading ? QStringLiteral("true") : QStringLiteral("false"),
             chosenUserPlace ? chosenUserPlace->toString() : QStringLiteral("null"),
             systemZone.isEmpty() ? QStringLiteral("null") : systemZone);
}

} // namespace hourlune
