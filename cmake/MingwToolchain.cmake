# The part both MinGW-w64 toolchain files share; they set MINGW_TRIPLE,
# CMAKE_SYSTEM_PROCESSOR and MINGW_WINE_NAMES (the Wine loaders that run
# their programs, most fitting first) before including it.
#
# The *posix* threading variant is used so that <thread> (std::this_thread::
# yield, in the result file's retry pause) is available: the win32 variant
# lacks it with GCC 12.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER   ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER  ${MINGW_TRIPLE}-windres)

# Target headers and libraries live under the MinGW sysroot; host programs
# (code generators, wine, ...) are searched on the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Run target executables (add_test, gtest_discover_tests, try_run) under Wine,
# in a prefix of the build folder's own (tests/wine/wine_prefix.sh), so that
# ctest needs no wrapper and leaves the user's ~/.wine alone.
# The loader is called directly: Debian's /usr/bin/wine wrapper picks a
# loader of its own and prints a "wine32 is missing" hint on stderr unless
# WINEDEBUG=-all is set.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(MINGW_WINE_LOADER
    NAMES ${MINGW_WINE_NAMES}
    PATHS /usr/lib/wine /usr/lib64/wine /opt/wine-stable/bin
    NO_DEFAULT_PATH
    DOC "Wine loader used to run Windows test binaries")
  if(MINGW_WINE_LOADER)
    set(RANKING_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
    get_filename_component(ranking_wine_runner
      ${CMAKE_CURRENT_LIST_DIR}/../tests/wine/wine_prefix.sh ABSOLUTE)
    set(CMAKE_CROSSCOMPILING_EMULATOR
      ${ranking_wine_runner} ${RANKING_WINE_PREFIX} ${MINGW_WINE_LOADER})
  endif()
endif()
