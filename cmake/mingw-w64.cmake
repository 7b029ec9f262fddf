# What the two mingw-w64 toolchain files share: the compilers of the triple
# HALLBLOCK_MINGW_TRIPLE and its cross sysroot. Included by them, not used
# on its own.
#
# The win32 thread variant of the compilers, not the posix one: the library
# starts no threads and takes no locks, and with the win32 variant the C++
# runtime is built on the Windows API alone, so nothing can draw in
# libwinpthread-1.dll. The posix variant routes even the runtime's internal
# locking through winpthreads.

set(CMAKE_SYSTEM_NAME Windows)

find_program(CMAKE_C_COMPILER NAMES ${HALLBLOCK_MINGW_TRIPLE}-gcc-win32 REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${HALLBLOCK_MINGW_TRIPLE}-g++-win32 REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${HALLBLOCK_MINGW_TRIPLE}-windres)

set(HALLBLOCK_CROSS_SYSROOT /usr/${HALLBLOCK_MINGW_TRIPLE})
include("${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake")
