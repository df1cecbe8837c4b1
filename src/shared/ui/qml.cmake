# Shared widgets: the QML files and the C++ types QML creates. The geometry underneath is the
# hourlune_ui library (CMakeLists.txt beside this file).
set(_ui ${CMAKE_CURRENT_LIST_DIR})
if(NOT TARGET hourlune_ui)
  add_subdirectory(${_ui} ${CMAKE_BINARY_DIR}/src/shared/ui)
endif()
target_link_libraries(App PUBLIC hourlune_ui Qt6::Svg)
target_include_directories(App PUBLIC ${_ui})

hourlune_add_qml_cpp(
  ${_ui}/decorations/squircle_shape.h ${_ui}/decorations/squircle_shape.cpp
  ${_ui}/decorations/typography.h ${_ui}/decorations/typography.cpp
  ${_ui}/decorations/curves.h ${_ui}/decorations/curves.cpp
  ${_ui}/widgets/svg_icon.h ${_ui}/widgets/svg_icon.cpp
  ${_ui}/widgets/input_modality.h ${_ui}/widgets/input_modality.cpp
  ${_ui}/widgets/clock_format.h ${_ui}/widgets/clock_format.cpp
  ${_ui}/widgets/keyed_list_model.h
  ${_ui}/widgets/timescroller/circle_painter.h ${_ui}/widgets/timescroller/circle_painter.cpp
  ${_ui}/widgets/timescroller/timescroller_controller.h
  ${_ui}/widgets/timescroller/timescroller_controller.cpp
  ${_ui}/haptics/haptics_backend.h ${_ui}/haptics/haptics.h ${_ui}/haptics/haptics.cpp
)
if(APPLE)
  enable_language(OBJCXX)
  target_sources(App PRIVATE ${_ui}/haptics/haptics_mac.mm)
  target_link_libraries(App PUBLIC "-framework AppKit")
else()
  target_sources(App PRIVATE ${_ui}/haptics/haptics_noop.cpp)
endif()

hourlune_add_qml(
  ${_ui}/decorations/FilledDecoration.qml
  ${_ui}/decorations/OutlineDecoration.qml
  ${_ui}/decorations/CupertinoRRectClipper.qml
  ${_ui}/decorations/BlurEffect.qml
  ${_ui}/decorations/MaskEffect.qml
  ${_ui}/decorations/RegularText.qml
  ${_ui}/decorations/SmallText.qml
  ${_ui}/decorations/TimeText.qml
  ${_ui}/decorations/TitleText.qml
  ${_ui}/widgets/Skeleton.qml
  ${_ui}/widgets/ListGroup.qml
  ${_ui}/widgets/Tappable.qml
  ${_ui}/widgets/FocusRing.qml
  ${_ui}/widgets/AppButton.qml
  ${_ui}/widgets/AppInput.qml
  ${_ui}/widgets/AppMenu.qml
  ${_ui}/widgets/AppMenuItem.qml
  ${_ui}/widgets/AppMenuSeparator.qml
  ${_ui}/widgets/AppTextMenu.qml
  ${_ui}/widgets/CopyTimeMenu.qml
  ${_ui}/widgets/AppScrollBar.qml
  ${_ui}/widgets/PlaceholderButton.qml
  ${_ui}/widgets/AppNavbar.qml
  ${_ui}/widgets/AppNavbarItem.qml
  ${_ui}/widgets/AppSwitch.qml
  ${_ui}/widgets/SettingsCard.qml
  ${_ui}/widgets/SettingsItemRow.qml
  ${_ui}/widgets/SettingsItemSwitch.qml
  ${_ui}/widgets/SettingsItemButton.qml
  ${_ui}/widgets/SettingsItemSelect.qml
  ${_ui}/widgets/Time.qml
  ${_ui}/widgets/AnimatedNumber.qml
  ${_ui}/widgets/Timescroller.qml
  ${_ui}/Gallery.qml
)
qt_add_resources(App hourlune_ui_icons
  PREFIX /Hourlune/icons
  BASE ${_ui}/icons
  FILES ${_ui}/icons/users.svg ${_ui}/icons/globe_asia_australia.svg ${_ui}/icons/cog_8_tooth.svg
        ${_ui}/icons/chevron_up_down.svg
)
# The effects' shaders, compiled to .qsb with the build (qsb from Qt Shader Tools): nothing
# compiles a shader at run time, and the app never loads the shader compiler.
find_package(Qt6 REQUIRED COMPONENTS ShaderTools)
qt_add_shaders(App hourlune_shaders
  PREFIX /Hourlune/shaders
  BASE ${_ui}/decorations/shaders
  FILES ${_ui}/decorations/shaders/blur.frag ${_ui}/decorations/shaders/mask.frag
)
unset(_ui)
