# Where things are installed, and the one rule for installing a program.
# Included by the top-level CMakeLists.txt; used by each program's folder.
#
#   ${libdir}/zelvane/   the programs, libzelv.so, the platform libraries,
#                        test.pal (the programs look beside themselves)
#   ${bindir}/PROGRAM    relative links into it, so that any prefix and
#                        DESTDIR work
#
# -DZELV_PUBLIC_LIBRARY=ON (the Debian build, debian/rules) puts libzelv.so
# into ${libdir} instead, where other programs link it as any system
# library; the platform libraries stay in the private folder, which its run
# path names. The programs then find it by its soname (binding/zelv_binding.cpp).
# SPDX-License-Identifier: Zlib
set(ZELV_PRIVATE_DIR ${CMAKE_INSTALL_LIBDIR}/zelvane)
option(ZELV_PUBLIC_LIBRARY "Install libzelv.so into the library folder, not the programs' folder" OFF)
if(ZELV_PUBLIC_LIBRARY)
  set(ZELV_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR})
else()
  set(ZELV_LIBRARY_DIR ${ZELV_PRIVATE_DIR})
endif()
set(ZELV_LINK_DIR ${CMAKE_BINARY_DIR}/install-links)

# Installs program `target` into the private folder and its link into the
# bin folder. The link is made in the build tree and installed as it is, so
# that install_manifest.txt lists it and uninstalling removes it.
function(zelv_install_program target)
  install(TARGETS ${target} RUNTIME DESTINATION ${ZELV_PRIVATE_DIR})
  file(RELATIVE_PATH to_private /${CMAKE_INSTALL_BINDIR} /${ZELV_PRIVATE_DIR})
  file(MAKE_DIRECTORY ${ZELV_LINK_DIR})
  file(CREATE_LINK ${to_private}/${target} ${ZELV_LINK_DIR}/${target} SYMBOLIC)
  install(FILES ${ZELV_LINK_DIR}/${target} DESTINATION ${CMAKE_INSTALL_BINDIR})
endfunction()

# cmake --build BUILD --target uninstall: removes what the last install
# listed in install_manifest.txt, then the private folder if it is empty.
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_BINARY_DIR}/install_manifest.txt
          -P ${CMAKE_CURRENT_LIST_DIR}/uninstall.cmake
  COMMENT "Removing the installed files"
  VERBATIM)
