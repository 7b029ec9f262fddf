# Holds cosim's layering: run as
#   cmake -DCOSIM_SOURCE=tools/cosim -P tools/cosim/tests/layering_check.cmake
# It reads every #include "..." of cosim's sources (tests aside) and fails,
# naming the file and the include, when a folder includes a higher layer or a
# peer, when an include of a cosim file does not name its folder, and when
# units (a header with its source file) include each other in a circle.

cmake_minimum_required(VERSION 3.20)

# The layers from the bottom up: a folder includes its own layer's files and
# those of the layers below it. Folders in one entry are peers and include
# each other not at all.
#   base         results, failures, numbers: what every layer uses
#   description  model descriptions and their readers per FMI version
#   validation   the rules a description is held to
#   plan         what a run does, worked out before the FMU is loaded
#   fmi          the FMU's archive and binaries per FMI version
#   simulation   the co-simulation loop, the Model Exchange component and its solvers
#   output       the sinks that write the rows
#   study        many runs from a runs file
#   app          the command line's single run and main
#   bench        the benchmarks
set(layers base description "validation plan" fmi simulation output study app bench)

if(NOT COSIM_SOURCE)
  message(FATAL_ERROR "give -DCOSIM_SOURCE=<the tools/cosim folder>")
endif()

set(rank 0)
set(folders)
foreach(layer IN LISTS layers)
  string(REPLACE " " ";" peers "${layer}")
  foreach(folder IN LISTS peers)
    set(rank_${folder} ${rank})
    list(APPEND folders ${folder})
  endforeach()
  math(EXPR rank "${rank} + 1")
endforeach()

file(GLOB_RECURSE sources RELATIVE "${COSIM_SOURCE}"
     "${COSIM_SOURCE}/*.h" "${COSIM_SOURCE}/*.cpp" "${COSIM_SOURCE}/*.c")
list(FILTER sources EXCLUDE REGEX "^tests/")

# The unit of a file: its folder and its name without the extension.
function(unit_of file out)
  string(REGEX REPLACE "\\.[a-z]+$" "" unit "${file}")
  set(${out} "${unit}" PARENT_SCOPE)
endfunction()

set(faults)
set(units)
foreach(file IN LISTS sources)
  if(NOT file MATCHES "^([^/]+)/[^/]+$")
    list(APPEND faults "${file}: not in a layer's folder")
    continue()
  endif()
  set(folder "${CMAKE_MATCH_1}")
  if(NOT DEFINED rank_${folder})
    list(APPEND faults "${file}: the folder ${folder} is in no layer (see layering_check.cmake)")
    continue()
  endif()
  unit_of("${file}" unit)
  list(APPEND units "${unit}")
  file(STRINGS "${COSIM_SOURCE}/${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" included "${line}")
    set(target "")
    if(included MATCHES "^([^/]+)/")
      set(target "${CMAKE_MATCH_1}")
    endif()
    if(target IN_LIST folders AND EXISTS "${COSIM_SOURCE}/${included}")
      # a cosim file, named by its folder
    elseif(NOT included MATCHES "/" AND EXISTS "${COSIM_SOURCE}/${folder}/${included}")
      list(APPEND faults "${file}: #include \"${included}\" names no folder")
      continue()
    else()
      continue() # outside cosim: the FMI headers, libraries
    endif()
    if(rank_${target} GREATER rank_${folder})
      list(APPEND faults "${file}: #include \"${included}\": ${folder} is below ${target}")
    elseif(rank_${target} EQUAL rank_${folder} AND NOT target STREQUAL folder)
      list(APPEND faults "${file}: #include \"${included}\": ${folder} and ${target} are peers")
    endif()
    unit_of("${included}" to)
    if(NOT to STREQUAL unit)
      string(MAKE_C_IDENTIFIER "${unit}" key)
      list(APPEND edges_${key} "${to}")
      string(MAKE_C_IDENTIFIER "via_${key}_${to}" via)
      set(${via} "${file}: #include \"${included}\"")
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES units)

# Units in a circle: take away, again and again, every unit that includes
# none of the units left; what stays includes itself through others.
set(left ${units})
set(changed TRUE)
while(changed)
  set(changed FALSE)
  set(next)
  foreach(unit IN LISTS left)
    string(MAKE_C_IDENTIFIER "${unit}" key)
    set(stays FALSE)
    foreach(candidate IN LISTS edges_${key})
      if(candidate IN_LIST left)
        set(stays TRUE)
        break()
      endif()
    endforeach()
    if(stays)
      list(APPEND next "${unit}")
    else()
      set(changed TRUE)
    endif()
  endforeach()
  set(left ${next})
endwhile()
if(left)
  # Walk from one of them along units that stay until one comes back.
  list(GET left 0 unit)
  set(path "${unit}")
  while(TRUE)
    string(MAKE_C_IDENTIFIER "${unit}" key)
    foreach(candidate IN LISTS edges_${key})
      if(candidate IN_LIST left)
        set(to "${candidate}")
        break()
      endif()
    endforeach()
    string(MAKE_C_IDENTIFIER "via_${key}_${to}" via)
    list(APPEND steps "${${via}}")
    if(to IN_LIST path)
      break()
    endif()
    list(APPEND path "${to}")
    set(unit "${to}")
  endwhile()
  list(FIND path "${to}" start)
  list(SUBLIST steps ${start} -1 circle)
  list(JOIN circle "\n    " circle)
  list(APPEND faults "units include each other in a circle:\n    ${circle}")
endif()

if(faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "cosim's layering is broken:\n  ${text}")
endif()
list(LENGTH sources count)
message(STATUS "cosim's layering holds over ${count} files")
