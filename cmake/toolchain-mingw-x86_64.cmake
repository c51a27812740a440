# Cross-compile for 64-bit Windows with MinGW-w64 (Debian/Ubuntu packages
# g++-mingw-w64-x86-64-posix), running target binaries under Wine (wine64).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-x86_64.cmake
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)
set(MINGW_WINE_NAMES wine64 wine)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
