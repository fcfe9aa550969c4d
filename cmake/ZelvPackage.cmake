# The Debian package, made by `cpack -G DEB` in the build folder: one package
# "zelvane" with everything that `cmake --install` installs, under /usr.
# Its dependencies on shared libraries are worked out by dpkg-shlibdeps; the
# libraries that the programs load at run time without linking them (Qt's
# platform plugins, the fonts the text layer asks for) are named here.
# Included last by the top-level CMakeLists.txt.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zelvane)
set(CPACK_PACKAGE_VENDOR "Zelvane developers")
set(CPACK_PACKAGE_CONTACT "Zelvane developers <zelvane@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "256-colour sprite demo, palette file maker and display-mode lister")
set(CPACK_PACKAGE_DESCRIPTION
    "blitshow, a sprite demo; swatchgen, which makes palette files from\n256-colour BMP pictures; modelist, which lists the display modes; and\nlibzelv, their 256-colour software graphics library, with its header,\npkg-config file and CMake package.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Our own libraries live in the private folder, inside this package.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS usr/${ZELV_PRIVATE_DIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, fonts-ipafont-gothic, fonts-ipafont-mincho, fonts-dejavu-core")
include(CPack)
