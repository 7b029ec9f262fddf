# Runs one case of golden_cases.cmake and holds its files against the golden
# ones; with HALLBLOCK_UPDATE_GOLDEN=1 in the environment it records them as
# the new golden files instead.
#
#   cmake -DCASE=NAME -DCOSIM=EXE -DGOLDEN=DIR -DWORK=DIR -Dcosim_fixtures=DIR
#         -Dhallblock_fmu=FMU -Dhallblock_fmi3_fmu=FMU -Dthermostat_fmu=FMU -Dexamples=DIR
#         -P golden_outputs.cmake

cmake_minimum_required(VERSION 3.25)

foreach(setting CASE COSIM GOLDEN WORK)
  if(NOT DEFINED ${setting})
    message(FATAL_ERROR "golden_outputs.cmake needs -D${setting}=...")
  endif()
endforeach()
set(golden_inputs "${GOLDEN}/inputs")

set(case_found FALSE)
function(golden_case name)
  if(name STREQUAL CASE)
    cmake_parse_arguments(PARSE_ARGV 1 golden "" "EXIT" "NEEDS;ARGS")
    set(case_found TRUE PARENT_SCOPE)
    set(case_exit "${golden_EXIT}" PARENT_SCOPE)
    set(case_arguments "${golden_ARGS}" PARENT_SCOPE)
  endif()
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/golden_cases.cmake")
if(NOT case_found)
  message(FATAL_ERROR "golden_cases.cmake has no case '${CASE}'")
endif()

# The files of a folder, relative to it, sorted; without the study's hash.
function(files_in folder result)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${folder}" "${folder}/*")
  list(FILTER found EXCLUDE REGEX "(^|/)\\.study$")
  list(SORT found)
  set(${result} "${found}" PARENT_SCOPE)
endfunction()

# The first line at which two texts differ, and both lines, as a message.
function(first_difference expected actual result)
  set(line 1)
  while(TRUE)
    string(FIND "${expected}" "\n" expected_end)
    string(FIND "${actual}" "\n" actual_end)
    string(SUBSTRING "${expected}" 0 ${expected_end} expected_line)
    string(SUBSTRING "${actual}" 0 ${actual_end} actual_line)
    if(NOT expected_line STREQUAL actual_line OR NOT expected_end EQUAL actual_end)
      break()
    endif()
    if(expected_end EQUAL -1)
      set(${result} "they differ in bytes CMake does not read as text" PARENT_SCOPE)
      return()
    endif()
    math(EXPR line "${line} + 1")
    math(EXPR expected_end "${expected_end} + 1")
    math(EXPR actual_end "${actual_end} + 1")
    string(SUBSTRING "${expected}" ${expected_end} -1 expected)
    string(SUBSTRING "${actual}" ${actual_end} -1 actual)
  endwhile()
  if(expected_line STREQUAL actual_line)
    if(expected_end EQUAL -1)
      string(APPEND expected_line " (no newline at the end)")
    else()
      string(APPEND actual_line " (no newline at the end)")
    endif()
  endif()
  if(expected_end EQUAL -1 AND expected_line STREQUAL "")
    set(expected_line "(the golden file ends)")
  endif()
  if(actual_end EQUAL -1 AND actual_line STREQUAL "")
    set(actual_line "(the written file ends)")
  endif()
  set(${result} "first difference at line ${line}:\n  golden:  ${expected_line}\n  written: ${actual_line}"
      PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${COSIM}" ${case_arguments}
    WORKING_DIRECTORY "${WORK}"
    OUTPUT_FILE "${WORK}/stdout.csv"
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
file(SIZE "${WORK}/stdout.csv" stdout_size)
if(stdout_size EQUAL 0)
  file(REMOVE "${WORK}/stdout.csv")
endif()
list(JOIN case_arguments " " command_line)
if(NOT status STREQUAL case_exit)
  message(FATAL_ERROR "golden case ${CASE}: cosim exited with ${status}, not ${case_exit}\n"
                      "  cosim ${command_line}\n${errors}")
endif()

set(expected_folder "${GOLDEN}/${CASE}")
files_in("${WORK}" written)
if(NOT written)
  message(FATAL_ERROR "golden case ${CASE}: cosim wrote no file\n${errors}")
endif()

if("$ENV{HALLBLOCK_UPDATE_GOLDEN}" STREQUAL "1")
  file(REMOVE_RECURSE "${expected_folder}")
  foreach(name IN LISTS written)
    get_filename_component(subfolder "${name}" DIRECTORY)
    file(COPY "${WORK}/${name}" DESTINATION "${expected_folder}/${subfolder}")
  endforeach()
  message(STATUS "golden case ${CASE}: recorded ${written} in ${expected_folder}")
  return()
endif()

files_in("${expected_folder}" expected)
set(problems)
foreach(name IN LISTS expected)
  if(NOT name IN_LIST written)
    list(APPEND problems "${name}: a golden file that cosim did not write")
  endif()
endforeach()
foreach(name IN LISTS written)
  if(NOT name IN_LIST expected)
    list(APPEND problems "${name}: written, but not a golden file")
    continue()
  endif()
  file(SHA256 "${expected_folder}/${name}" expected_hash)
  file(SHA256 "${WORK}/${name}" written_hash)
  if(NOT expected_hash STREQUAL written_hash)
    file(READ "${expected_folder}/${name}" expected_text)
    file(READ "${WORK}/${name}" written_text)
    first_difference("${expected_text}" "${written_text}" difference)
    list(APPEND problems "${name}: ${difference}")
  endif()
endforeach()
if(problems)
  list(JOIN problems "\n" report)
  message(FATAL_ERROR "golden case ${CASE}: the files differ from ${expected_folder}\n"
                      "  cosim ${command_line}\n${report}\n"
                      "(run in ${WORK}; a change on purpose records them again, see "
                      "golden_cases.cmake)")
endif()
