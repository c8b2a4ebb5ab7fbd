# The man pages, written in scdoc under docs/ and made into roff at build
# time (docs/ in the build tree), gzipped for installing where gzip is found.
# Without scdoc no page is made or installed, and configure says so.
# ZS_MAN_PAGES lists the roff pages made.
#
# zelscan-messages.7 has no source under docs/: a build tool linked with
# the message tables and the explanations that zelscan is built with
# (src/driver/messages_page_main.cpp) writes its scdoc source, so the page
# and --explain cannot say different things. A cross build cannot run that
# tool and leaves the page out.

set(ZS_MAN_SOURCES zelscan.1 zelpp.1 zelscan-messages.7)

find_program(ZS_SCDOC scdoc)
find_program(ZS_GZIP gzip)
set(ZS_MAN_PAGES "")
if(CMAKE_CROSSCOMPILING)
  list(REMOVE_ITEM ZS_MAN_SOURCES zelscan-messages.7)
endif()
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
if("zelscan-messages.7" IN_LIST ZS_MAN_SOURCES)
  add_executable(zs_messages_page src/driver/messages_page_main.cpp)
  target_link_libraries(zs_messages_page PRIVATE ${ZS_LINK})
endif()
foreach(page IN LISTS ZS_MAN_SOURCES)
  set(out "${CMAKE_BINARY_DIR}/docs/${page}")
  set(outputs "${out}")
  if(ZS_GZIP)
    list(APPEND outputs "${out}.gz")
  endif()
  if(page STREQUAL "zelscan-messages.7")
    set(source_args "-DPROGRAM=$<TARGET_FILE:zs_messages_page>")
    set(source_depends zs_messages_page)
  else()
    set(source_args "-DSOURCE=${CMAKE_SOURCE_DIR}/docs/${page}.scd" -DPROJECT_VERSION=${PROJECT_VERSION})
    set(source_depends "${CMAKE_SOURCE_DIR}/docs/${page}.scd" "${CMAKE_BINARY_DIR}/docs/version")
  endif()
  add_custom_command(OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_BINARY_DIR}/docs"
    COMMAND ${CMAKE_COMMAND} -DSCDOC=${ZS_SCDOC} ${gzip_flag} ${source_args} "-DOUTPUT=${out}"
            -P "${CMAKE_SOURCE_DIR}/cmake/scdoc.cmake"
    DEPENDS ${source_depends} "${CMAKE_SOURCE_DIR}/cmake/scdoc.cmake"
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
