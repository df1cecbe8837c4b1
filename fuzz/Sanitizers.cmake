# Compile flags of the fuzz configuration: every object of ours carries ASan, UBSan and the
# coverage libFuzzer needs; the targets link the libFuzzer driver (fuzz/CMakeLists.txt).
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HOURLUNE_BUILD_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
endif()
set(HOURLUNE_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(HOURLUNE_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# clang 14 cannot emit the "function" check's prologue data for split coroutines ("Cannot
# represent a difference across sections"); the check also misfires on calls into Qt.
add_compile_options(-fsanitize=address,undefined,fuzzer-no-link -fno-sanitize=function
                    -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g)
add_link_options(-fsanitize=address,undefined)
