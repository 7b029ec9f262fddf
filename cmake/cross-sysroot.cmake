# What every toolchain file of the project shares: libraries and headers come
# from the cross sysroot HALLBLOCK_CROSS_SYSROOT only; programs that run during
# the build come from the host. Included by them, not used on its own.

set(CMAKE_FIND_ROOT_PATH "${HALLBLOCK_CROSS_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
