# `make package`: a Debian package and a .tar.gz of the installed tree, by
# CPack, from a build of its own (Release, prefix /usr, stripped). The
# Debian package also holds what Debian asks of every package beside the
# programs, made here from this tree: the copyright file (the licence in
# Debian's machine-readable form) and the changelog of the version. They
# belong to the component "debian", which a plain install leaves out.

set(ZS_PACKAGE_MAINTAINER "The ZELSCAN authors <zelscan@example.org>"
    CACHE STRING "Maintainer of the packages: name <address>")

set(CPACK_PACKAGE_NAME zelscan)
set(CPACK_PACKAGE_VENDOR "The ZELSCAN authors")
set(CPACK_PACKAGE_CONTACT "${ZS_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "lint and cross-reference checker for ZEL programs")
# Lines of at most 80 characters, as Debian's control files want them.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "ZELSCAN reads a whole program written in ZEL, the structured BASIC-like"
  "language of the Varnel handheld computers, named by an OLL list, a BLD build"
  "list or a KORO module, through its own C-like preprocessor, and checks it"
  "across procedure boundaries: declarations, every name and call, the scope of"
  "globals along every path of calls, things never used or reached, and keywords"
  "the target machine lacks. It prints errors and warnings, draws the calling"
  "structure, and writes popularity listings and ordered build lists."
  ""
  "zelpp shows a file as the checker's preprocessor delivers it."
  ""
  "ZELSCAN is free software under the MIT licence.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${CMAKE_SOURCE_DIR}/README.md)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the programs link, as dpkg-shlibdeps finds them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Per generator: the Debian package takes the component "debian" too.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_SOURCE_DIR}/cmake/package_generators.cmake)

# The copyright file: the licence text as a paragraph of continuation lines.
file(READ ${CMAKE_SOURCE_DIR}/LICENSE zs_licence)
string(REGEX REPLACE "\n+$" "" zs_licence "${zs_licence}")
string(REGEX REPLACE "\n\n" "\n.\n" zs_licence "${zs_licence}")
string(REGEX REPLACE "\n" "\n " zs_licence "${zs_licence}")
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: zelscan
Upstream-Contact: @ZS_PACKAGE_MAINTAINER@

Files: *
Copyright: 2026 The ZELSCAN authors
License: Expat
 @zs_licence@
")
# The changelog of a native package: this version, dated by the build (or
# by SOURCE_DATE_EPOCH where that is set).
string(TIMESTAMP zs_changelog_date "%a, %d %b %Y 00:00:00 +0000" UTC)
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog @ONLY CONTENT
"zelscan (@PROJECT_VERSION@) unstable; urgency=medium

  * Release @PROJECT_VERSION@: see /usr/share/doc/zelscan/README.md.

 -- @ZS_PACKAGE_MAINTAINER@  @zs_changelog_date@
")
if(ZS_GZIP)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
    COMMAND ${ZS_GZIP} -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
    DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog
    COMMENT "Compressing the Debian changelog"
    VERBATIM)
  add_custom_target(debian_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
  install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)
endif()
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian EXCLUDE_FROM_ALL)

include(CPack)
