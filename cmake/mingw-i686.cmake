# Cross build for 32-bit x86 Windows with Debian's mingw-w64 toolchain; test programs run under
# wine through tests/win32/wine-run, with a private wine prefix inside the build directory.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

# The win32 thread model needs no winpthread DLL or library; the tool uses no threads of its own.
find_program(CMAKE_CXX_COMPILER NAMES i686-w64-mingw32-g++-win32 i686-w64-mingw32-g++-posix
             i686-w64-mingw32-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES i686-w64-mingw32-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/i686-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The compile and link flags of the Windows build are in cmake/flags.cmake with the others.

set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../tests/win32/wine-run;--prefix;${CMAKE_BINARY_DIR}/wineprefix")

# ld stamps each executable with SOURCE_DATE_EPOCH when it is set, else with the time of the link;
# the launcher sets a fixed one, so that two builds give the same bytes.
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_CURRENT_LIST_DIR}/fixed-link-time")
