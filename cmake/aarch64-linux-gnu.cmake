# Cross build for 64-bit ARM Linux with Debian's cross compiler (package
# g++-aarch64-linux-gnu), against the sysroot it installs in
# /usr/aarch64-linux-gnu:
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
#
# The project's flags hold as on x86-64; -ffp-contract=off matters more here,
# as the ARM compiler fuses multiply and add by default.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

find_program(CMAKE_C_COMPILER NAMES aarch64-linux-gnu-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES aarch64-linux-gnu-g++ REQUIRED)

set(HALLBLOCK_CROSS_SYSROOT /usr/aarch64-linux-gnu)
include("${CMAKE_CURRENT_LIST_DIR}/cross-sysroot.cmake")
