# The main screen: the tabs and the navigation bar.
hourlune_add_qml(${CMAKE_CURRENT_LIST_DIR}/ui/screens/main/MainScreen.qml)
