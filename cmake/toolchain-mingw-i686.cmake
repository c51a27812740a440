# Cross-compile for 32-bit Windows with MinGW-w64 (Debian/Ubuntu packages
# g++-mingw-w64-i686-posix), running target binaries under 32-bit Wine
# (Debian: wine32:i386, after dpkg --add-architecture i386).
#
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
set(CMAKE_SYSTEM_PROCESSOR x86)
set(MINGW_TRIPLE i686-w64-mingw32)
# Debian's 32-bit loader is /usr/lib/wine/wine; WineHQ's wine runs both.
set(MINGW_WINE_NAMES wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
