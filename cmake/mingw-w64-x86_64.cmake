# Cross build for 64-bit Windows with Debian's MinGW-w64 (package
# g++-mingw-w64-x86-64-posix, the POSIX thread model that std::thread
# needs). Tests run under Wine when it is installed.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZS_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZS_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZS_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZS_MINGW}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZS_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's wine64 package keeps its loader out of PATH.
find_program(ZS_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(ZS_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ZS_WINE})
endif()
