# What `cmake --install` puts in place besides the two programs (installed by
# dialogue/CMakeLists.txt and pelbank/CMakeLists.txt), and the Debian package
# that cpack builds from the same install rules:
#   <prefix>/bin/peltori, <prefix>/bin/pelbank
#   <prefix>/share/man/man1/peltori.1.gz, <prefix>/share/man/man1/pelbank.1.gz
#   <prefix>/share/bash-completion/completions/pelbank
#   <prefix>/share/doc/peltori/copyright, <prefix>/share/doc/peltori/changelog.gz
#   <prefix>/share/doc/peltori/SAVING.md
#   <prefix>/share/doc/peltori/examples/: bank_history.sh and the sample bank
#     (PELNAM, PELDAT and its README.md)
# The package installs under /usr.

set(PELTORI_MAINTAINER "PELTORI developers <peltori@example.org>")

# Directories made by the install are rwxr-xr-x whatever the umask.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# A file installed compressed: gzip -9n keeps no name or time stamp in it, so
# the same page gives the same bytes. `plain` is made at configure time.
function(peltori_install_gzipped plain destination)
  get_filename_component(name ${plain} NAME)
  set(gzipped ${plain}.gz)
  add_custom_command(OUTPUT ${gzipped}
                     COMMAND gzip -9n -c ${plain} > ${gzipped}
                     DEPENDS ${plain} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${gzipped})
  install(FILES ${gzipped} DESTINATION ${destination} PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

# A manual page as installed: its .TH line carries the project version after
# the program's name in the fourth field ("peltori" becomes "peltori 1.0").
function(peltori_manual_page source)
  get_filename_component(name ${source} NAME)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${source})
  file(READ ${source} text)
  string(REGEX REPLACE "^(\\.TH [^ ]+ [1-9] \"[^\"]*\" \"[a-z]+)[^\"]*\""
                       "\\1 ${PROJECT_VERSION}\"" page "${text}")
  if(page STREQUAL text)
    message(FATAL_ERROR "${source}: the first line is no .TH line with the program's name in its fourth field")
  endif()
  # Written only when it changed, so that a new configure gzips it anew only then.
  file(WRITE ${PROJECT_BINARY_DIR}/man/${name}.new "${page}")
  file(COPY_FILE ${PROJECT_BINARY_DIR}/man/${name}.new ${PROJECT_BINARY_DIR}/man/${name} ONLY_IF_DIFFERENT)
  peltori_install_gzipped(${PROJECT_BINARY_DIR}/man/${name} ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
peltori_manual_page(${PROJECT_SOURCE_DIR}/doc/peltori.1)
peltori_manual_page(${PROJECT_SOURCE_DIR}/doc/pelbank.1)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/pelbank.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME pelbank
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The package's documents: the copyright and, the package being native, its
# changelog as changelog.gz, whose entry carries the project version.
set(PELTORI_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/peltori)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${PELTORI_DOC_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
peltori_install_gzipped(${PROJECT_BINARY_DIR}/doc/changelog ${PELTORI_DOC_DIR})

# The page the manual pages point to: the lock, the save's steps, recovery.
install(FILES ${PROJECT_SOURCE_DIR}/doc/SAVING.md DESTINATION ${PELTORI_DOC_DIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The examples the README shows: the history of a bank kept in git, a script
# to run (Debian lets a script under usr/share/doc be executable only in
# examples/), and the sample bank with its page, as they are in the source.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/doc/bank_history.sh DESTINATION ${PELTORI_DOC_DIR}/examples
        PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
install(FILES ${PROJECT_SOURCE_DIR}/examples/PELNAM ${PROJECT_SOURCE_DIR}/examples/PELDAT
              ${PROJECT_SOURCE_DIR}/examples/README.md
        DESTINATION ${PELTORI_DOC_DIR}/examples PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME peltori)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "PELTORI developers")
set(CPACK_PACKAGE_CONTACT "${PELTORI_MAINTAINER}")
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
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELTORI_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# peltori_<version>_<architecture>.deb
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# The dependencies are those of the program as linked (libc6, libstdc++6,
# libgcc-s1, zlib1g with their versions) when dpkg-shlibdeps is there to find
# them. Building needs zlib1g-dev besides the compiler (README).
find_program(PELTORI_DPKG_SHLIBDEPS dpkg-shlibdeps)
mark_as_advanced(PELTORI_DPKG_SHLIBDEPS)
if(PELTORI_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, zlib1g")
endif()

include(CPack)
