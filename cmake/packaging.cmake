# The packages `make dist` makes with CPack, every one from the install rules
# (no second list of files), named with the project's version:
#
#   DEB  flipside_VERSION_amd64.deb: a build configured with the prefix /usr
#        and FLIPSIDE_INSTALL_BINDIR=games, so the binary is /usr/games/flipside;
#   TGZ  flipside-VERSION-linux-x86_64.tar.gz: a build with FLIPSIDE_STATIC,
#        one binary that needs no shared library, in a bin/ and share/ tree;
#   ZIP  flipside-VERSION-windows-x86_64.zip: the mingw-w64 build, flat.
#
# `cpack` in a build folder makes the one that fits it.

# Fully static: glibc's static library serves everything the game asks of
# the system (no user database, locale or dlopen), and the binary then runs
# on any x86-64 Linux kernel from 3.2 on, whatever its C and C++ libraries.
# As a static PIE it keeps address-space randomisation.
option(FLIPSIDE_STATIC "Link the game fully static (Linux)" OFF)
if(FLIPSIDE_STATIC AND NOT WIN32)
  target_link_options(flipside PRIVATE -static-pie)
endif()

set(FLIPSIDE_PACKAGE_CONTACT "Flipside developers <flipside@example.org>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME flipside)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Flipside developers")
set(CPACK_PACKAGE_CONTACT ${FLIPSIDE_PACKAGE_CONTACT})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "side-scrolling action game for the terminal")
set(CPACK_PACKAGE_DESCRIPTION "\
A runner on a 60x37 character field jumps, flips under the ground line and
drifts while monsters, shots, pickups and experience orbs scroll in: eight
waves, three bosses and a last stand against all three, five play modes
chosen by an access code. Every run is kept and can be replayed.")
set(CPACK_STRIP_FILES ON)
# Folders the install makes are 0755 whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" flipside_platform)
set(CPACK_PACKAGE_FILE_NAME flipside-${PROJECT_VERSION}-${flipside_platform})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  # Unpacked by Windows into a folder of the zip's name already.
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(FLIPSIDE_STATIC)
  set(CPACK_GENERATOR TGZ)
else()
  set(CPACK_GENERATOR DEB)
endif()

# Debian: the dependencies as dpkg-shlibdeps finds them in the binary.
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# What Debian asks of a package beyond the installed files: the manual page
# compressed, a changelog (cmake/debian-staging.cmake).
# (The date is SOURCE_DATE_EPOCH's when that is set.)
string(TIMESTAMP FLIPSIDE_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian-changelog.in ${CMAKE_CURRENT_BINARY_DIR}/changelog @ONLY)
set(CPACK_FLIPSIDE_CHANGELOG ${CMAKE_CURRENT_BINARY_DIR}/changelog)
set(CPACK_FLIPSIDE_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-staging.cmake)

include(CPack)
