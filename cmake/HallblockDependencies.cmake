# Third-party libraries and test tools, each looked up once, here, and used
# through one imported target. What only the tests or the benchmarks need is
# looked up only when they are built. The cross build of the Windows binary
# makes the library alone and needs none of them.

if(NOT CMAKE_CROSSCOMPILING)
  # cosim reads model descriptions; the package tests read them too.
  find_package(LibXml2 REQUIRED)

  # cosim unpacks archives and the packer writes them. Debian's CMake package
  # for libzip names its command-line tools, which live in another package,
  # so the header and the library are looked up directly.
  find_path(HALLBLOCK_LIBZIP_INCLUDE_DIR zip.h)
  find_library(HALLBLOCK_LIBZIP_LIBRARY zip)
  if(NOT HALLBLOCK_LIBZIP_INCLUDE_DIR OR NOT HALLBLOCK_LIBZIP_LIBRARY)
    message(FATAL_ERROR "libzip was not found: install libzip-dev")
  endif()
  add_library(hallblock::libzip INTERFACE IMPORTED)
  set_target_properties(hallblock::libzip PROPERTIES
      INTERFACE_INCLUDE_DIRECTORIES "${HALLBLOCK_LIBZIP_INCLUDE_DIR}"
      INTERFACE_LINK_LIBRARIES "${HALLBLOCK_LIBZIP_LIBRARY}")
endif()

if(HALLBLOCK_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
  find_package(Threads REQUIRED)
  # The schema tests validate with xmllint (libxml2-utils).
  find_program(HALLBLOCK_XMLLINT xmllint)
endif()

if(HALLBLOCK_BUILD_BENCHMARKS)
  if(NOT HALLBLOCK_BUILD_TESTS)
    message(FATAL_ERROR "HALLBLOCK_BUILD_BENCHMARKS needs HALLBLOCK_BUILD_TESTS: the benchmarks "
                        "load the library through the tests' importer")
  endif()
  find_package(benchmark REQUIRED)
endif()
