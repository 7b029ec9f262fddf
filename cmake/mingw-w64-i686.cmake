# Cross build for 32-bit Windows with Debian's mingw-w64 toolchain
# (package g++-mingw-w64-i686):
#   cmake -S . -B build-win32 -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-i686.cmake
#
# Arithmetic in the SSE2 unit: the x87 unit, the default on 32-bit x86,
# rounds through 80-bit registers and would not give the bits of the other
# platforms. For every target of the build, the library as the programs that
# check it.

set(CMAKE_SYSTEM_PROCESSOR x86)
set(HALLBLOCK_MINGW_TRIPLE i686-w64-mingw32)
include("${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake")

set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")
