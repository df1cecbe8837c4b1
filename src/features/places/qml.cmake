# Places screens and the C++ types they create.
set(_places ${CMAKE_CURRENT_LIST_DIR})
hourlune_add_qml_cpp(
  ${_places}/ui/qml/offsets_qml.h ${_places}/ui/qml/offsets_qml.cpp
  ${_places}/ui/qml/search_locations_controller.h ${_places}/ui/qml/search_locations_controller.cpp
  ${_places}/ui/qml/places_list_model.h ${_places}/ui/qml/places_list_model.cpp
)
hourlune_add_qml(
  ${_places}/ui/screens/places/PlacesScreen.qml
  ${_places}/ui/screens/places/PlacesView.qml
  ${_places}/ui/screens/search/SearchLocationsScreen.qml
  ${_places}/ui/widgets/header/PlaceHeader.qml
  ${_places}/ui/widgets/cards/PlaceCards.qml
  ${_places}/ui/widgets/cards/SlidableWrapper.qml
  ${_places}/ui/widgets/place_card/PlaceCard.qml
  ${_places}/ui/widgets/place_card/DayWord.qml
  ${_places}/ui/widgets/place_card/ClockChangeLine.qml
  ${_places}/ui/widgets/search_item/SearchItem.qml
  ${_places}/ui/widgets/timescroller_wrapper/TimeScrollerWrapper.qml
)
qt_add_resources(App hourlune_places_icons
  PREFIX /Hourlune/icons
  BASE ${_places}/ui/icons
  FILES ${_places}/ui/icons/arrow_clockwise.svg ${_places}/ui/icons/trash.svg
)
unset(_places)

# Russian texts of the places screens, embedded as :/i18n/places_ru.qm. (lrelease by hand: the
# Qt helpers name their targets after App, which other areas may use too.)
set(_places_qm ${CMAKE_BINARY_DIR}/i18n/places_ru.qm)
add_custom_command(OUTPUT ${_places_qm}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/i18n
  COMMAND Qt6::lrelease -silent ${CMAKE_CURRENT_LIST_DIR}/translations/places_ru.ts -qm ${_places_qm}
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/translations/places_ru.ts
  VERBATIM)
set_source_files_properties(${_places_qm} PROPERTIES GENERATED TRUE)
qt_add_resources(App hourlune_places_i18n
  PREFIX /i18n
  BASE ${CMAKE_BINARY_DIR}/i18n
  FILES ${_places_qm}
)
unset(_places_qm)
