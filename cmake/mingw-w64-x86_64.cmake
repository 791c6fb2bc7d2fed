# Cross build for 64-bit Windows with Debian's mingw-w64 (the -posix thread
# model, for std::thread), tests run under wine:
#   cmake -S . -B build-windows -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#     -DSVELTRA_BUILD_BENCH=OFF
# (the window program is then the Windows one, src/win32/, which needs no Qt)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SVELTRA_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SVELTRA_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SVELTRA_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${SVELTRA_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SVELTRA_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The programs need nothing beside them: the C++ runtime, winpthreads and
# libgcc are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# ctest runs the .exe files through wine.
find_program(SVELTRA_WINE NAMES wine64 wine)
if(SVELTRA_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${SVELTRA_WINE})
endif()
