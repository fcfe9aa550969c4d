# The recording stand-in for libzelv.so and libzgdi.so, for tests in any
# tests/ folder. Include this file, then:
#
#   add_recorded_test(<name> <sources>...)
#
# builds a GoogleTest executable <name> into ${CMAKE_BINARY_DIR}/bin/recorded/,
# the folder that also holds the stand-in libzelv.so and libzgdi.so and
# librecorder.so. The binding looks in the program's folder first, so the
# test's Zelv:: and Zgdi:: calls land in the stand-ins and are logged; the
# test reads the log through recorder.h (on the include path). The test
# links zbinding (and so zplatform) and GTest::gtest_main; add more with
# target_link_libraries(<name> PRIVATE ...). Tests are registered with CTest
# with QT_QPA_PLATFORM=offscreen.
#
# Folders under tests/ are added in alphabetical order, so any of them may be
# the first to include this file: the shared targets are made only once.
# SPDX-License-Identifier: Zlib
set(ZELV_RECORDER_DIR ${CMAKE_CURRENT_LIST_DIR})
set(ZELV_RECORDED_BIN ${CMAKE_BINARY_DIR}/bin/recorded)

if(NOT TARGET recorder)
  add_library(recorder SHARED ${ZELV_RECORDER_DIR}/recorder.cpp)
  target_include_directories(recorder PUBLIC ${ZELV_RECORDER_DIR} ${CMAKE_SOURCE_DIR}/zgdi)
  target_link_libraries(recorder PUBLIC zelv_contract)
  set_target_properties(recorder PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${ZELV_RECORDED_BIN})

  foreach(lib zelv zgdi)
    add_library(recorder_${lib} SHARED ${ZELV_RECORDER_DIR}/standin_${lib}.cpp)
    target_link_libraries(recorder_${lib} PRIVATE recorder)
    set_target_properties(recorder_${lib} PROPERTIES
      OUTPUT_NAME ${lib}
      LIBRARY_OUTPUT_DIRECTORY ${ZELV_RECORDED_BIN}
      BUILD_RPATH "$ORIGIN")
  endforeach()
endif()

function(add_recorded_test name)
  set(bin ${CMAKE_BINARY_DIR}/bin/recorded)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE recorder zbinding GTest::gtest_main)
  add_dependencies(${name} recorder_zelv recorder_zgdi)
  set_target_properties(${name} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${bin}
    BUILD_RPATH "$ORIGIN;$ORIGIN/..")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${bin}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
