# Checks every C and C++ source of the project against .clang-format. The
# files are found when the test runs, so a file added since configuring is
# checked too; build trees and hidden folders inside the source tree are not
# sources.
#
#   cmake -DCLANG_FORMAT=<clang-format-14> -DSOURCE_DIR=<project> -DBINARY_DIR=<build tree>
#         [-DSKIP=ON] -P check_format.cmake
if(SKIP)
  message("SKIPPED: clang-format-14 was not found; install clang-format")
  return()
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*.c" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
file(RELATIVE_PATH build "${SOURCE_DIR}" "${BINARY_DIR}")
set(files)
foreach(file IN LISTS found)
  if(file MATCHES "^(build[^/]*|\\.[^/]*)/" OR (NOT build MATCHES "^\\.\\./" AND
                                               file MATCHES "^${build}/"))
    continue()
  endif()
  list(APPEND files "${file}")
endforeach()
if(NOT files)
  message(FATAL_ERROR "No sources were found in ${SOURCE_DIR}.")
endif()

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Some sources differ from .clang-format (above); "
                      "clang-format-14 -i <file> formats one.")
endif()
list(LENGTH files count)
message("${count} sources are formatted as .clang-format says.")
