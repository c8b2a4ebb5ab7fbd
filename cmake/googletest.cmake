# GoogleTest for the unit tests. Sources given in ZS_GTEST_SOURCE are built
# (a cross build, which has no GoogleTest for its target installed); else an
# installed package wins; without one, ZS_TESTS=ON (as `make test`
# configures) fetches the release below with FetchContent, and AUTO builds no
# unit tests. Sets ZS_HAVE_GTEST when the targets GTest::gtest and
# GTest::gtest_main exist.
#
# Where it would fetch, the archive is fetched first (zs_fetch_archive, so
# that a failure is told in one line), and FetchContent is handed that file.

set(ZS_GTEST_URL "https://github.com/google/googletest/archive/refs/tags/v1.14.0.tar.gz"
    CACHE STRING "Where GoogleTest is fetched from when it is not installed")
set(ZS_GTEST_SHA256 "8ad598c73ad796e0d8280b082cebd82a630d73e73cd3c70057938a6501bba5d7"
    CACHE STRING "SHA-256 of the archive at ZS_GTEST_URL")

set(ZS_HAVE_GTEST OFF)
# Debian's googletest package puts the sources in /usr/src/googletest.
set(ZS_GTEST_SOURCE "" CACHE PATH "GoogleTest sources to build with the tests")
if(ZS_GTEST_SOURCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${ZS_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)  # older releases name only gtest
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
  set(ZS_HAVE_GTEST ON)
  return()
endif()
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
  zs_fetch_archive(zs_gtest_problem GoogleTest "${ZS_GTEST_URL}" "${ZS_GTEST_SHA256}" "${zs_gtest_source}")
  if(zs_gtest_problem)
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
