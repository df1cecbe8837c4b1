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

# The Debian package's maintainer, "Name <address>". Unset, it is the git identity of the
# source tree (whoever builds the package), else a local-build name with a reserved address.
set(HOURLUNE_PACKAGE_MAINTAINER "" CACHE STRING "Maintainer of the .deb: Name <address>")
set(HOURLUNE_MAINTAINER "${HOURLUNE_PACKAGE_MAINTAINER}")
if(HOURLUNE_MAINTAINER STREQUAL "")
  find_program(HOURLUNE_GIT git)
  if(HOURLUNE_GIT)
    execute_process(COMMAND ${HOURLUNE_GIT} config user.name WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_name OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    execute_process(COMMAND ${HOURLUNE_GIT} config user.email WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                    OUTPUT_VARIABLE git_email OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(git_name AND git_email MATCHES "^[^@ <>]+@[^@ <>]+\\.[^@ <>]+$")
      set(HOURLUNE_MAINTAINER "${git_name} <${git_email}>")
    endif()
  endif()
endif()
if(HOURLUNE_MAINTAINER STREQUAL "")
  set(HOURLUNE_MAINTAINER "Hourlune local build <hourlune@local-build.invalid>")
  message(STATUS "Packaging: no maintainer set (-DHOURLUNE_PACKAGE_MAINTAINER=\"Name <address>\"); "
                 "the .deb names ${HOURLUNE_MAINTAINER}")
endif()

# Debian's documentation files: a machine-readable copyright file, the changelog and the manual
# page, compressed as Debian wants them (gzip -9n: no name or time stamp, so builds repeat).
set(HOURLUNE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/hourlune)
execute_process(COMMAND ${CMAKE_COMMAND} -E env LC_ALL=C date -u -R -d "${HOURLUNE_RELEASE_DATE} 12:00"
                OUTPUT_VARIABLE HOURLUNE_CHANGELOG_DATE OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${CMAKE_BINARY_DIR}/packaging/changelog @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/packaging/hourlune.1.in ${CMAKE_BINARY_DIR}/packaging/hourlune.1 @ONLY)
foreach(doc changelog hourlune.1)
  execute_process(COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/packaging/${doc} RESULT_VARIABLE gzipped)
  if(NOT gzipped EQUAL 0)
    message(FATAL_ERROR "gzip -9n of packaging/${doc} failed")
  endif()
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright ${CMAKE_BINARY_DIR}/packaging/changelog.gz
        DESTINATION ${HOURLUNE_DOC_DIR})
install(FILES ${CMAKE_BINARY_DIR}/packaging/hourlune.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# What the program cannot run without, beyond the libraries it links (those come from
# dpkg-shlibdeps): QML modules are loaded by import, the city names come from libgeonames' data,
# the rounded font is looked up on the system.
set(HOURLUNE_RUNTIME_PACKAGES
  "libgeonames0"
  "libgeonames-common"
  "fonts-comfortaa"
  "qml6-module-qtquick"
  "qml6-module-qtqml"
  "qml6-module-qtqml-models"
  "qml6-module-qtqml-workerscript"
  "qml6-module-qtquick-controls"
  "qml6-module-qtquick-templates"
  "qml6-module-qtquick-window")
list(JOIN HOURLUNE_RUNTIME_PACKAGES ", " HOURLUNE_RUNTIME_DEPENDS)
# What it runs without, at a loss: QtKeychain loads libsecret by name and needs a Secret Service
# (without one the sign-in lasts for the run); the device's place comes through the positioning
# plugins from GeoClue; Qt's own catalogues translate its controls in Russian; Wayland sessions
# use qt6-wayland (else XWayland).
set(HOURLUNE_RECOMMENDED_PACKAGES
  "libsecret-1-0"
  "gnome-keyring | org.freedesktop.secrets"
  "libqt6positioning6-plugins"
  "geoclue-2.0"
  "qt6-translations-l10n"
  "qt6-wayland")
list(JOIN HOURLUNE_RECOMMENDED_PACKAGES ", " HOURLUNE_RECOMMENDS)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME hourlune)
set(CPACK_PACKAGE_VENDOR "The Hourlune developers")
set(CPACK_PACKAGE_CONTACT "${HOURLUNE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HOURLUNE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "World clock for your places and friends, in the system tray")
# One string: a list would reach the control file joined with ';'. Lines under 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "\
Hourlune lives in the system tray: its popover shows the local time of the
places you keep, of the place you are in now and of your friends, and a dial
moves every clock in 15-minute steps. English and Russian.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "${HOURLUNE_RUNTIME_DEPENDS}")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${HOURLUNE_RECOMMENDS}")
include(CPack)
