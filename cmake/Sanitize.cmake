# -DZELV_SANITIZE=ON: every library, program and test built with
# AddressSanitizer and UndefinedBehaviorSanitizer. Any fault ends the process
# with an error (no recovery), so a fault fails its test. Each executable
# gets tools/sanitize/defaults.cpp, which names the leak suppressions for
# system libraries (tools/sanitize/lsan.supp), so tests, programs and hand
# runs need no environment.
# Included by the top CMakeLists.txt before any target is made.
# -DZELV_FUZZ=ON (clang only) adds libFuzzer's coverage to everything and
# builds the fuzz programs of tests/fuzz; it implies ZELV_SANITIZE.
option(ZELV_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(ZELV_FUZZ "Also build the libFuzzer programs (clang only)" OFF)
if(ZELV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZELV_FUZZ needs clang: CC=clang CXX=clang++ cmake ...")
  endif()
  set(ZELV_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(NOT ZELV_SANITIZE)
  return()
endif()

add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
# The sanitizers' instrumentation leaves GCC's flow analysis unsure of
# initialisations that it proves in a plain build (in <regex>, for one):
# those warnings stay, but only the plain build makes them errors.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-error=maybe-uninitialized)
endif()
add_link_options(-fsanitize=address,undefined)

# Adds defaults.cpp to every executable of the project, once all folders
# have made their targets.
function(zelv_sanitize_executables dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tools/sanitize/defaults.cpp)
      target_compile_definitions(${target} PRIVATE
        ZELV_LSAN_SUPPRESSIONS="${PROJECT_SOURCE_DIR}/tools/sanitize/lsan.supp")
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    zelv_sanitize_executables(${subdir})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL zelv_sanitize_executables
               ${PROJECT_SOURCE_DIR})
