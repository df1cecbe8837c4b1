hourlune_add_qml_cpp(${CMAKE_CURRENT_LIST_DIR}/app_theme.h ${CMAKE_CURRENT_LIST_DIR}/app_theme.cpp)
