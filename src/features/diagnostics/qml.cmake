# Diagnostics for QML: the log viewer, its model and the navigation feed of the log.
hourlune_add_qml_cpp(
  ${CMAKE_CURRENT_LIST_DIR}/log_model_qml.h
  ${CMAKE_CURRENT_LIST_DIR}/navigation_log.h ${CMAKE_CURRENT_LIST_DIR}/navigation_log.cpp
)
hourlune_add_qml(${CMAKE_CURRENT_LIST_DIR}/ui/LogViewer.qml)
