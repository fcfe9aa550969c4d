# zelv_add_areas(): each subfolder of the current folder with a
# CMakeLists.txt is one area (of tests, tools or benchmarks); add a folder
# to add an area.
function(zelv_add_areas)
  file(GLOB areas LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *)
  foreach(area IN LISTS areas)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}/CMakeLists.txt)
      add_subdirectory(${area})
    endif()
  endforeach()
endfunction()
