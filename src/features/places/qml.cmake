# Places screens and the C++ types they create.
hourlune_add_qml(
  ${CMAKE_CURRENT_LIST_DIR}/ui/screens/places/PlacesScreen.qml
)
