# Checks every C and C++ source of the project against .clang-format. The
# files are found when the test runs, so a file added since configuring is
# checked too; build trees and hidden folders inside the source tree are not
# sources.
#
#   cmake -DCLANG_FORMAT=<clang-format-14> -DSOURCE_DIR=<project> [-DSKIP=ON]
#         -P check_format.cmake
if(SKIP)
  message("SKIPPED: clang-format-14 was not found; install clang-format")
  return()
endif()

file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*.c" "${SOURCE_DIR}/*.cpp" "${SOURCE_DIR}/*.h")
# A build tree is a folder with a CMakeCache.txt, whatever its name.
file(GLOB_RECURSE caches LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
     "${SOURCE_DIR}/*/CMakeCache.txt")
set(build_trees)
foreach(cache IN LISTS caches)
  get_filename_component(tree "${cache}" DIRECTORY)
  list(APPEND build_trees "${tree}/")
endforeach()
set(files)
foreach(file IN LISTS found)
  if(file MATCHES "^\\.|/\\.")
    continue() # hidden folders
  endif()
  set(generated OFF)
  foreach(tree IN LISTS build_trees)
    string(FIND "${file}" "${tree}" at)
    if(at EQUAL 0)
      set(generated ON)
      break()
    endif()
  endforeach()
  if(NOT generated)
    list(APPEND files "${file}")
  endif()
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
