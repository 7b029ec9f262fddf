# The FMUs' libraries for a platform other than the build's own: a second
# build of the project with the platform's toolchain file, whose libraries
# go into the archives (cmake/HallblockPackage.cmake) beside those of this
# build: the room's two and the example thermostat's.

include(ExternalProject)

# hallblock_cross_build(<name> WHAT <text> OPTION <option> TOOLCHAIN <file>
#                       COMPILER <program> PACKAGE <Debian package>
#                       FMI2_PLATFORM <folder> FMI3_PLATFORM <folder>
#                       [CHECKS <program>...])
#
# When <option> is ON and the cross compiler <program> is found, configures
# the project with the toolchain file in <build>/platforms/<name>, with the
# build type of this build and without its tests, and builds the FMI 2.0 and
# FMI 3.0 libraries and the thermostat's there, and when this build has tests the CHECKS too:
# programs for the platform named by their path in the cross build
# (windows/hallblock_windows_check.exe). The cross build is told the platform
# folders as HALLBLOCK_FMI2_PLATFORM and HALLBLOCK_FMI3_PLATFORM and whether
# to make the checks as HALLBLOCK_PLATFORM_CHECK.
#
# Appends <folder>|<library>|<target> to the global properties
# HALLBLOCK_FMI2_BINARIES, HALLBLOCK_FMI3_BINARIES and
# HALLBLOCK_THERMOSTAT_BINARIES, which the packaging reads, and sets
# <name>_BUILT (ON or OFF), <name>_FMI2_LIBRARY, <name>_FMI3_LIBRARY,
# <name>_THERMOSTAT_LIBRARY and <name>_DIR, the cross build's folder, for the
# tests.
# Without the compiler, the binary is skipped with a warning, an error under
# HALLBLOCK_REQUIRE_ALL.
function(hallblock_cross_build name)
  cmake_parse_arguments(PARSE_ARGV 1 arg ""
      "WHAT;OPTION;TOOLCHAIN;COMPILER;PACKAGE;FMI2_PLATFORM;FMI3_PLATFORM" "CHECKS")
  set(${name}_BUILT OFF PARENT_SCOPE)
  if(NOT ${arg_OPTION})
    message(STATUS "${arg_WHAT} skipped: ${arg_OPTION} is OFF")
    return()
  endif()
  find_program(HALLBLOCK_${name}_COMPILER ${arg_COMPILER})
  if(NOT HALLBLOCK_${name}_COMPILER)
    hallblock_optional_missing("${arg_WHAT}"
        "the cross compiler ${arg_COMPILER} was not found; install ${arg_PACKAGE} to add "
        "binaries/${arg_FMI2_PLATFORM} to the FMUs, or configure with -D${arg_OPTION}=OFF")
    return()
  endif()

  set(dir "${PROJECT_BINARY_DIR}/platforms/${name}")
  if(arg_FMI3_PLATFORM MATCHES "-windows$")
    set(suffix dll)
  else()
    set(suffix so)
  endif()
  set(fmi2_library "${dir}/src/hallblock.${suffix}")
  set(fmi3_library "${dir}/src/fmi3/hallblock.${suffix}")
  set(thermostat_library "${dir}/examples/thermostat/thermostat.${suffix}")
  set(targets hallblock hallblock_fmi3 hallblock_thermostat)
  set(checks)
  if(HALLBLOCK_BUILD_TESTS)
    foreach(check IN LISTS arg_CHECKS)
      get_filename_component(target "${check}" NAME_WE)
      list(APPEND targets ${target})
      list(APPEND checks "${dir}/${check}")
    endforeach()
  endif()
  if(CMAKE_BUILD_TYPE)
    set(build_type ${CMAKE_BUILD_TYPE})
  else()
    set(build_type Release)
  endif()

  # It runs on every build of this one: its own build tool then decides what
  # is out of date, so a changed source is compiled again.
  ExternalProject_Add(hallblock_${name}
      SOURCE_DIR "${PROJECT_SOURCE_DIR}"
      BINARY_DIR "${dir}"
      CMAKE_ARGS
          "-DCMAKE_TOOLCHAIN_FILE=${arg_TOOLCHAIN}"
          "-DCMAKE_BUILD_TYPE=${build_type}"
          -DHALLBLOCK_BUILD_TESTS=OFF
          "-DHALLBLOCK_PLATFORM_CHECK=${HALLBLOCK_BUILD_TESTS}"
          "-DHALLBLOCK_FMI2_PLATFORM=${arg_FMI2_PLATFORM}"
          "-DHALLBLOCK_FMI3_PLATFORM=${arg_FMI3_PLATFORM}"
          "-DHALLBLOCK_WARNINGS_AS_ERRORS=${HALLBLOCK_WARNINGS_AS_ERRORS}"
      BUILD_COMMAND "${CMAKE_COMMAND}" --build "${dir}" --target ${targets}
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS "${fmi2_library}" "${fmi3_library}" "${thermostat_library}" ${checks}
      INSTALL_COMMAND "")
  set_property(GLOBAL APPEND PROPERTY HALLBLOCK_FMI2_BINARIES
               "${arg_FMI2_PLATFORM}|${fmi2_library}|hallblock_${name}")
  set_property(GLOBAL APPEND PROPERTY HALLBLOCK_FMI3_BINARIES
               "${arg_FMI3_PLATFORM}|${fmi3_library}|hallblock_${name}")
  set_property(GLOBAL APPEND PROPERTY HALLBLOCK_THERMOSTAT_BINARIES
               "${arg_FMI3_PLATFORM}|${thermostat_library}|hallblock_${name}")
  message(STATUS "${arg_WHAT}: ${fmi2_library}")
  set(${name}_BUILT ON PARENT_SCOPE)
  set(${name}_FMI2_LIBRARY "${fmi2_library}" PARENT_SCOPE)
  set(${name}_FMI3_LIBRARY "${fmi3_library}" PARENT_SCOPE)
  set(${name}_THERMOSTAT_LIBRARY "${thermostat_library}" PARENT_SCOPE)
  set(${name}_DIR "${dir}" PARENT_SCOPE)
endfunction()
