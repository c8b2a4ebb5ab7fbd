# nlohmann-json, which the programs are built with (the machine formats, the
# cross-reference data, the list of codes as JSON). An installed package
# wins (Debian: nlohmann-json3-dev); without one, FetchContent fetches the
# release archive below, checked by its SHA-256, and the programs take its
# single header; where neither works, configure stops with one line saying
# what to install. Defines the target nlohmann_json::nlohmann_json.
#
# Where it would fetch, the archive is fetched first (zs_fetch_archive, so
# that a failure is told in one line), and FetchContent is handed that file.

set(ZS_JSON_URL "https://github.com/nlohmann/json/releases/download/v3.11.3/json.tar.xz"
    CACHE STRING "Where nlohmann-json is fetched from when it is not installed")
set(ZS_JSON_SHA256 "d6c65aca6b1ed68e7a182f4757257b107ae403032760ed6ef121c9d55e81757d"
    CACHE STRING "SHA-256 of the archive at ZS_JSON_URL")

# The look FetchContent_MakeAvailable makes first (FIND_PACKAGE_ARGS below),
# made here as well to know beforehand whether it will have to fetch.
find_package(nlohmann_json 3 QUIET)

# A cross build finds no package for its target, but the header is the
# same text for every target: it takes the build machine's, copied to a
# folder of its own so that no other header of the build machine is seen.
if(NOT nlohmann_json_FOUND AND CMAKE_CROSSCOMPILING)
  find_path(ZS_JSON_HOST_INCLUDE nlohmann/json.hpp NO_CMAKE_FIND_ROOT_PATH
            DOC "The build machine's folder of nlohmann/json.hpp, for a cross build")
  if(ZS_JSON_HOST_INCLUDE)
    set(zs_json_copy "${CMAKE_BINARY_DIR}/_deps/nlohmann_json-host/include")
    file(REMOVE_RECURSE "${zs_json_copy}")
    file(COPY "${ZS_JSON_HOST_INCLUDE}/nlohmann" DESTINATION "${zs_json_copy}")
    add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
    set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                          INTERFACE_INCLUDE_DIRECTORIES "${zs_json_copy}")
    message(STATUS "nlohmann-json: the build machine's header, from ${ZS_JSON_HOST_INCLUDE}")
    return()
  endif()
endif()

set(zs_json_source "${ZS_JSON_URL}")
if(NOT nlohmann_json_FOUND)
  set(zs_json_source "${CMAKE_BINARY_DIR}/_deps/nlohmann_json-archive.tar.xz")
  zs_fetch_archive(zs_json_problem nlohmann-json "${ZS_JSON_URL}" "${ZS_JSON_SHA256}" "${zs_json_source}")
  if(zs_json_problem)
    message(STATUS "Fetching nlohmann-json failed: ${zs_json_problem}")
    message(FATAL_ERROR "No nlohmann-json: install nlohmann-json3-dev (Debian), then run make again")
  endif()
endif()

include(FetchContent)
# Only the header is taken from the archive: its own CMake project is not
# added (SOURCE_SUBDIR names a folder the archive does not have), so none of
# its options, tests or install rules come into this build.
FetchContent_Declare(nlohmann_json
  URL "${zs_json_source}"
  URL_HASH SHA256=${ZS_JSON_SHA256}
  SOURCE_SUBDIR zelscan-adds-no-project
  FIND_PACKAGE_ARGS 3)
FetchContent_MakeAvailable(nlohmann_json)
if(NOT TARGET nlohmann_json::nlohmann_json)
  if(NOT EXISTS "${nlohmann_json_SOURCE_DIR}/single_include/nlohmann/json.hpp")
    message(FATAL_ERROR "No nlohmann-json: ${ZS_JSON_URL} holds no single_include/nlohmann/json.hpp")
  endif()
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
  set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES "${nlohmann_json_SOURCE_DIR}/single_include")
endif()
