# What `cmake --install` puts in place besides the program (installed by
# dialogue/CMakeLists.txt), and the Debian package that cpack builds from the
# same install rules:
#   <prefix>/bin/peltori
#   <prefix>/share/man/man1/peltori.1
# The package installs under /usr.

install(FILES ${PROJECT_SOURCE_DIR}/doc/peltori.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peltori)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "PELTORI developers")
set(CPACK_PACKAGE_CONTACT "PELTORI developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data bank of materials and their fire properties")
set(CPACK_PACKAGE_DESCRIPTION
    "PELTORI is an interactive console program that creates and maintains a\n"
    "data bank of up to 50 materials and their fire properties (thermal\n"
    "conductivity, specific heat, density, heat of combustion, ignition\n"
    "temperature and more) in the two text files PELNAM and PELDAT of the\n"
    "current directory, for the ORLIX fire-simulation programs.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_PACKAGE_NAME peltori)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "PELTORI developers")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# peltori_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are those of the program as linked (libc6, libstdc++6,
# libgcc-s1 with their versions) when dpkg-shlibdeps is there to find them.
find_program(PELTORI_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(PELTORI_DPKG_SHLIBDEPS)
if(PELTORI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1")
endif()

include(CPack)
