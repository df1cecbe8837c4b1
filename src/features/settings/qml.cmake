# The settings tab and its rows, with the rows' icons.
set(_settings_ui ${CMAKE_CURRENT_LIST_DIR}/ui)
hourlune_add_qml(
  ${_settings_ui}/SettingsScreen.qml
  ${_settings_ui}/ThemeSelector.qml
  ${_settings_ui}/TransparentBackgroundSwitcher.qml
)
qt_add_resources(App hourlune_settings_icons
  PREFIX /Hourlune/icons
  BASE ${_settings_ui}/icons
  FILES ${_settings_ui}/icons/viewfinder_circle.svg ${_settings_ui}/icons/clock.svg
        ${_settings_ui}/icons/rocket_launch.svg ${_settings_ui}/icons/sun.svg
        ${_settings_ui}/icons/swatch.svg ${_settings_ui}/icons/envelope.svg
        ${_settings_ui}/icons/chevron_left.svg ${_settings_ui}/icons/copy.svg
        ${_settings_ui}/icons/bell.svg ${_settings_ui}/icons/clock_digits.svg
)
unset(_settings_ui)
