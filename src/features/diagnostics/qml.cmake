# Diagnostics types for QML (the log viewer's model).
hourlune_add_qml_cpp(${CMAKE_CURRENT_LIST_DIR}/log_model_qml.h)
