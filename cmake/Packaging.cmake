# Desktop integration files and the Debian package (cpack -G DEB).
include(GNUInstallDirs)
# Installing and packaging take what is built; they do not build every test first.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(HOURLUNE_APP_ID org.hourlune.Hourlune)
set(HOURLUNE_RELEASE_DATE 2026-12-15 CACHE STRING "Date of this version's release (AppStream)")
configure_file(${PROJECT_SOURCE_DIR}/packaging/${HOURLUNE_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/packaging/${HOURLUNE_APP_ID}.metainfo.xml @ONLY)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${HOURLUNE_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${HOURLUNE_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${HOURLUNE_APP_ID}-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
# The tray icon by theme name, for StatusNotifierItem hosts: as drawn (it carries its own
# contrast), and a -symbolic form for hosts that tint it in the panel's colour.
install(FILES ${PROJECT_SOURCE_DIR}/src/host/resources/statusbar_icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME ${HOURLUNE_APP_ID}-tray.svg)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/${HOURLUNE_APP_ID}-tray-symbolic.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/symbolic/apps)
install(FILES ${CMAKE_BINARY_DIR}/packaging/${HOURLUNE_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# What the program needs at run time beyond the libraries it links (those come from
# dpkg-shlibdeps): QtKeychain loads libsecret by name and needs a Secret Service to talk to;
# positioning goes through plugins; QML modules are loaded by import; the city names come from
# libgeonames' data; the rounded font is looked up on the system.
set(HOURLUNE_RUNTIME_PACKAGES
  "libsecret-1-0"
  "gnome-keyring | org.freedesktop.secrets"
  "libqt6positioning6-plugins"
  "libgeonames0"
  "libgeonames-common"
  "fonts-comfortaa"
  "qml6-module-qtquick"
  "qml6-module-qtqml"
  "qml6-module-qtqml-models"
  "qml6-module-qtqml-workerscript"
  "qml6-module-qtquick-controls"
  "qml6-module-qtquick-templates"
  "qml6-module-qtquick-window"
  "qml6-module-qt5compat-graphicaleffects"
  "qt6-wayland")  # the platform plugin of Wayland sessions
list(JOIN HOURLUNE_RUNTIME_PACKAGES ", " HOURLUNE_RUNTIME_DEPENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hourlune)
set(CPACK_PACKAGE_VENDOR "The Hourlune developers")
set(CPACK_PACKAGE_CONTACT "The Hourlune developers <hourlune@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "World clock for your places and friends, in the system tray")
set(CPACK_PACKAGE_DESCRIPTION
    "Hourlune lives in the system tray: its popover shows the local time of the places you keep,\n"
    "of the place you are in now and of your friends, and a dial moves every clock in\n"
    "15-minute steps. English and Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${HOURLUNE_RUNTIME_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "geoclue-2.0")
include(CPack)
