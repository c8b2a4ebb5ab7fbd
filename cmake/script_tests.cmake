# Tests that need no GoogleTest: the shell completions, driven in each shell
# that is installed (the codes they offer come from the built zelscan), the
# lint of the man pages that were made, and the message page read against
# the program's own --explain.

find_program(ZS_BASH bash)
find_program(ZS_ZSH zsh)
find_program(ZS_FISH fish)
set(zs_packaging_tests ${CMAKE_SOURCE_DIR}/tests/packaging)
if(ZS_BASH)
  add_test(NAME bash_completion
           COMMAND ${ZS_BASH} ${zs_packaging_tests}/bash_completion_test.sh ${CMAKE_SOURCE_DIR}/completions
                   $<TARGET_FILE:zelscan>)
endif()
if(ZS_ZSH)
  add_test(NAME zsh_completion
           COMMAND ${ZS_ZSH} ${zs_packaging_tests}/zsh_completion_test.zsh ${CMAKE_SOURCE_DIR}/completions
                   $<TARGET_FILE:zelscan>)
  set_tests_properties(zsh_completion PROPERTIES TIMEOUT 60 SKIP_RETURN_CODE 77)
else()
  message(STATUS "zsh not found: its completion is not tested")
endif()
if(ZS_FISH)
  add_test(NAME fish_completion
           COMMAND ${ZS_BASH} ${zs_packaging_tests}/fish_completion_test.sh ${CMAKE_SOURCE_DIR}/completions
                   $<TARGET_FILE:zelscan>)
  set_tests_properties(fish_completion PROPERTIES SKIP_RETURN_CODE 77)
else()
  message(STATUS "fish not found: its completion is not tested")
endif()
if(ZS_MAN_PAGES)
  add_test(NAME man_pages_lint COMMAND sh ${zs_packaging_tests}/man_lint.sh ${ZS_MAN_PAGES})
endif()
if("${CMAKE_BINARY_DIR}/docs/zelscan-messages.7" IN_LIST ZS_MAN_PAGES)
  add_test(NAME messages_page
           COMMAND ${ZS_BASH} ${zs_packaging_tests}/messages_page_test.sh $<TARGET_FILE:zelscan>
                   ${CMAKE_BINARY_DIR}/docs/zelscan-messages.7)
endif()
