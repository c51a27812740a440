# Cross-compile for 32-bit Windows with MinGW-w64 (Debian/Ubuntu packages
# g++-mingw-w64-i686-posix), running target binaries under 32-bit Wine
# (Debian: wine32:i386, after dpkg --add-architecture i386).
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
# Windows 8 and every later version need a processor with SSE2, so the
# 32-bit build takes the scanner's SSE2 path as the 64-bit one does, with
# the same floating point; a choice at start-up would only serve processors
# from before about 2003 that cannot run the Windows it supports.
# RANKING_PORTABLE_SCAN still forces the byte-at-a-time path.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
set(MINGW_TRIPLE i686-w64-mingw32)
# Debian's 32-bit loader is /usr/lib/wine/wine; WineHQ's wine runs both.
set(MINGW_WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
