# GoogleTest for the unit tests. An installed package wins; without one,
# ZS_TESTS=ON (as `make test` configures) fetches the release below with
# FetchContent, and AUTO builds no unit tests. Sets ZS_HAVE_GTEST when the
# targets GTest::gtest and GTest::gtest_main exist.
#
# FetchContent stops with the whole log of a failed download, so where it
# would fetch, the archive is fetched here first with file(DOWNLOAD), whose
# failure can be told in one line, and FetchContent is handed that file.

set(ZS_GTEST_URL "https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz"
    CACHE STRING "Where GoogleTest is fetched from when it is not installed")
set(ZS_GTEST_SHA256 "8ad598c73ad796e0d8280b082cebd82a630d73e73cd3c70057938a6501bba5d7"
    CACHE STRING "SHA-256 of the archive at ZS_GTEST_URL")

set(ZS_HAVE_GTEST OFF)
# The look FetchContent_MakeAvailable makes first (FIND_PACKAGE_ARGS below),
# made here as well to know beforehand whether it will have to fetch.
find_package(googletest NAMES GTest QUIET)
set(zs_gtest_source "${ZS_GTEST_URL}")
if(NOT googletest_FOUND)
  if(ZS_TESTS STREQUAL "AUTO")
    message(STATUS "GoogleTest is not installed: no unit tests (make test fetches it)")
    return()
  endif()
  set(zs_gtest_source "${CMAKE_BINARY_DIR}/_deps/googletest-archive.tar.gz")
  set(zs_gtest_problem "")
  if(EXISTS "${zs_gtest_source}")
    file(SHA256 "${zs_gtest_source}" zs_gtest_sum)
  endif()
  if(NOT zs_gtest_sum STREQUAL ZS_GTEST_SHA256)
    message(STATUS "GoogleTest is not installed: fetching ${ZS_GTEST_URL}")
    file(DOWNLOAD "${ZS_GTEST_URL}" "${zs_gtest_source}"
         STATUS zs_gtest_status TIMEOUT 300 INACTIVITY_TIMEOUT 30)
    list(GET zs_gtest_status 0 zs_gtest_code)
    if(NOT zs_gtest_code EQUAL 0)
      list(GET zs_gtest_status 1 zs_gtest_problem)
    else()
      file(SHA256 "${zs_gtest_source}" zs_gtest_sum)
      if(NOT zs_gtest_sum STREQUAL ZS_GTEST_SHA256)
        set(zs_gtest_problem "its SHA-256 is ${zs_gtest_sum}, not ${ZS_GTEST_SHA256}")
      endif()
    endif()
  endif()
  if(zs_gtest_problem)
    file(REMOVE "${zs_gtest_source}")
    # So that the next configure of this build (make demo) does not stop too.
    set(ZS_TESTS AUTO CACHE STRING "Build the tests: AUTO, ON or OFF" FORCE)
    message(STATUS "Fetching GoogleTest failed: ${zs_gtest_problem}")
    message(FATAL_ERROR "No GoogleTest: install libgtest-dev (Debian), then run make test again")
  endif()
endif()

include(FetchContent)
FetchContent_Declare(googletest
  URL "${zs_gtest_source}"
  URL_HASH SHA256=${ZS_GTEST_SHA256}
  FIND_PACKAGE_ARGS NAMES GTest)
# When fetched: only the test framework, and never installed with zelscan.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
FetchContent_MakeAvailable(googletest)
set(ZS_HAVE_GTEST ON)
