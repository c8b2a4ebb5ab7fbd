# The man pages, written in scdoc under docs/ and made into roff at build
# time (docs/ in the build tree), gzipped for installing where gzip is found.
# Without scdoc no page is made or installed, and configure says so.
# ZS_MAN_PAGES lists the roff pages made.

set(ZS_MAN_SOURCES zelscan.1 zelpp.1)
# zelscan-messages.7 joins them once the message texts are data.

find_program(ZS_SCDOC scdoc)
find_program(ZS_GZIP gzip)
set(ZS_MAN_PAGES "")
if(NOT ZS_SCDOC)
  message(STATUS "scdoc not found: no man pages are made or installed (Debian: apt-get install scdoc)")
  install(CODE [[message(STATUS "No man pages to install: scdoc was not found when zelscan was configured")]])
  return()
endif()

# The pages carry the version: a new one makes them again.
file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/docs/version" CONTENT "@PROJECT_VERSION@\n" @ONLY)
set(gzip_flag "")
if(ZS_GZIP)
  set(gzip_flag -DGZIP=${ZS_GZIP})
endif()
foreach(page IN LISTS ZS_MAN_SOURCES)
  set(out "${CMAKE_BINARY_DIR}/docs/${page}")
  set(outputs "${out}")
  if(ZS_GZIP)
    list(APPEND outputs "${out}.gz")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/docs"
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${ZS_SCDOC} ${gzip_flag}
            "-DSOURCE=${CMAKE_SOURCE_DIR}/docs/${page}.scd" "-DOUTPUT=${out}"
            -DPROJECT_VERSION=${PROJECT_VERSION} -P "${CMAKE_SOURCE_DIR}/cmake/scdoc.cmake"
    DEPENDS "${CMAKE_SOURCE_DIR}/docs/${page}.scd" "${CMAKE_SOURCE_DIR}/cmake/scdoc.cmake"
            "${CMAKE_BINARY_DIR}/docs/version"
    COMMENT "Making the man page ${page}"
    VERBATIM)
  list(APPEND ZS_MAN_PAGES "${out}")
  string(REGEX MATCH "[0-9]$" section "${page}")
  if(ZS_GZIP)
    install(FILES "${out}.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  else()
    install(FILES "${out}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
  endif()
endforeach()
add_custom_target(man ALL DEPENDS ${ZS_MAN_PAGES})
