# Friends screens, their widgets and icons, the C++ types they create and the Russian texts.
set(_user ${CMAKE_CURRENT_LIST_DIR}/ui)
hourlune_add_qml_cpp(
  ${_user}/qml/friends_tab.h ${_user}/qml/friends_tab.cpp
  ${_user}/qml/avatar_image.h ${_user}/qml/avatar_image.cpp
  ${_user}/qml/friends_list_model.h ${_user}/qml/friends_list_model.cpp
)
hourlune_add_qml(
  ${_user}/screens/UsersScreen.qml
  ${_user}/screens/NonAuthorizedScreen.qml
  ${_user}/screens/ConfirmAccountScreen.qml
  ${_user}/screens/AuthorizedScreen.qml
  ${_user}/screens/MyRequestsScreen.qml
  ${_user}/screens/SearchUsersScreen.qml
  ${_user}/widgets/Avatar.qml
  ${_user}/widgets/PlaceLine.qml
  ${_user}/widgets/UserCard.qml
  ${_user}/widgets/UserFriendActions.qml
  ${_user}/widgets/ConfirmDeleteDialog.qml
  ${_user}/widgets/UsersList.qml
  ${_user}/widgets/UserRequestCard.qml
  ${_user}/widgets/ActionTracker.qml
  ${_user}/widgets/RequestedUserCard.qml
  ${_user}/widgets/SearchUserCard.qml
  ${_user}/widgets/MeCardActions.qml
  ${_user}/widgets/MeCardController.qml
  ${_user}/widgets/ServerAddressField.qml
)
qt_add_resources(App hourlune_user_icons
  PREFIX /Hourlune/icons
  BASE ${_user}/icons
  FILES ${_user}/icons/person.svg ${_user}/icons/map_pin.svg ${_user}/icons/globe.svg
        ${_user}/icons/trash.svg ${_user}/icons/ellipsis.svg ${_user}/icons/google.svg
)
qt_add_lrelease(App TS_FILES ${CMAKE_CURRENT_LIST_DIR}/translations/user_ru.ts
  QM_FILES_OUTPUT_VARIABLE _user_qm)
qt_add_resources(App hourlune_user_i18n PREFIX /i18n BASE ${CMAKE_CURRENT_BINARY_DIR} FILES ${_user_qm})
unset(_user_qm)
unset(_user)
