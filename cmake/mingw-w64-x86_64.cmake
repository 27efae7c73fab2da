# Cross-building Kribbelnest for 64-bit Windows with Debian's mingw-w64 (posix threads).
# The programs are linked statically, so that the .exe runs alone, without mingw's DLLs.
# Programs the build runs itself (the picture tool, the tests) run through Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(KRIBBELNEST_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${KRIBBELNEST_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${KRIBBELNEST_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${KRIBBELNEST_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${KRIBBELNEST_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# Programs built here (the picture tool, the tests) run under Wine: wine64 is Debian's 64-bit
# loader. They run in a throwaway prefix beside the build folder, never in the user's ~/.wine,
# without Wine's debug output, its input-device services (winebus, wineusb) and its .NET and
# HTML engines, which nothing here needs.
find_program(KRIBBELNEST_WINE NAMES wine64 wine PATHS /usr/lib/wine)
if(KRIBBELNEST_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${CMAKE_BINARY_DIR}-wineprefix" WINEDEBUG=-all
      "WINEDLLOVERRIDES=winebus.sys,wineusb.sys,mscoree,mshtml=d" ${KRIBBELNEST_WINE})
endif()
