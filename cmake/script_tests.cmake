# Tests that need no GoogleTest: the lint of the man pages that were made.

set(zs_packaging_tests ${CMAKE_SOURCE_DIR}/tests/packaging)
if(ZS_MAN_PAGES)
  add_test(NAME man_pages_lint COMMAND sh ${zs_packaging_tests}/man_lint.sh ${ZS_MAN_PAGES})
endif()
