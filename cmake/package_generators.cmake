# Read by cpack once for each generator (CPACK_PROJECT_CONFIG_FILE): the
# Debian package holds the component "debian" (copyright, changelog) beside
# the files of a plain install, all in the one package; the archive holds
# only the files of a plain install.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
endif()
