# Makes one man page from its scdoc source:
#   cmake -DSCDOC=... -DSOURCE=... -DOUTPUT=... -DPROJECT_VERSION=... [-DGZIP=...] -P scdoc.cmake
# or from the scdoc source that a program writes on its standard output
# (PROGRAM in place of SOURCE; that source is taken as it is):
#   cmake -DSCDOC=... -DPROGRAM=... -DOUTPUT=... [-DGZIP=...] -P scdoc.cmake
#
# The source's @PROJECT_VERSION@ becomes the version. scdoc writes a .P
# before and after every block; mandoc -T lint warns of each one that holds
# nothing (after the title or a heading, before a heading or another .P,
# before the .RE that ends an indented block), so those are taken out again
# (a .P before .RE goes after it). With GZIP, OUTPUT.gz is written too, by
# gzip -9n: no name or time stamp in it, so one page always gives one file.
cmake_policy(VERSION 3.25)

if(PROGRAM)
  execute_process(COMMAND "${PROGRAM}" OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} failed: ${status}")
  endif()
  set(SOURCE "${PROGRAM}")
else()
  file(READ "${SOURCE}" text)
  string(CONFIGURE "${text}" text @ONLY)
endif()
file(WRITE "${OUTPUT}.scd" "${text}")
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${OUTPUT}.scd" OUTPUT_VARIABLE roff
                ERROR_VARIABLE problem RESULT_VARIABLE status)
file(REMOVE "${OUTPUT}.scd")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "scdoc failed on ${SOURCE}: ${problem}")
endif()

set(before "")
while(NOT roff STREQUAL before)
  set(before "${roff}")
  string(REGEX REPLACE "\n\\.P\n\\.P\n" "\n.P\n" roff "${roff}")
  string(REGEX REPLACE "\n(\\.(TH|SH|SS)[^\n]*)\n\\.P\n" "\n\\1\n" roff "${roff}")
  string(REGEX REPLACE "\n\\.P\n(\\.(SH|SS) )" "\n\\1" roff "${roff}")
  string(REGEX REPLACE "\n\\.P\n\\.RE\n" "\n.RE\n.P\n" roff "${roff}")
endwhile()
string(REGEX REPLACE "\n\\.P\n$" "\n" roff "${roff}")

file(WRITE "${OUTPUT}" "${roff}")
if(GZIP)
  execute_process(COMMAND "${GZIP}" -9n -c "${OUTPUT}" OUTPUT_FILE "${OUTPUT}.gz"
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${OUTPUT}")
  endif()
endif()
