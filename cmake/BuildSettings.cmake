# Build settings: empty by default, set with -D at configure time. No secret is committed.
set(HOURLUNE_ERROR_REPORTING_DSN "" CACHE STRING "DSN of the error-reporting service; reporting is off when empty")
set(HOURLUNE_BACKEND_BASE_URL "" CACHE STRING "Base URL of the PocketBase backend; friends are off when empty")
set(HOURLUNE_GOOGLE_HOST "https://maps.googleapis.com" CACHE STRING "Scheme and host of Google's web services")
set(HOURLUNE_FEEDBACK_URL "" CACHE STRING "Address of the feedback board")
set(HOURLUNE_FEEDBACK_BOARD_TOKEN "" CACHE STRING "Token of the feedback board (UUID form), sent as boardToken")
set(HOURLUNE_SUPPORT_EMAIL "" CACHE STRING "Support mail address")
set(HOURLUNE_BUILD_NUMBER "1" CACHE STRING "Build number shown with the version")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_config.h.in
               ${CMAKE_BINARY_DIR}/generated/build_config.h @ONLY)
