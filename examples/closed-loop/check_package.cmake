# Holds closed-loop.ssp to what it must hold: exactly the system structure at
# its root and the two FMUs under resources/, each the same bytes as its
# source in the build.
#
#   cmake -DSSP=<closed-loop.ssp> -DSSD=<SystemStructure.ssd> -DROOM=<hallblock.fmu>
#         -DTHERMOSTAT=<thermostat-fmi3.fmu> -DWORK=<folder> -P check_package.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar tf "${SSP}"
                OUTPUT_VARIABLE listing RESULT_VARIABLE listed)
if(NOT listed EQUAL 0)
  message(FATAL_ERROR "${SSP} cannot be read as an archive.")
endif()
string(STRIP "${listing}" listing)
string(REPLACE "\n" ";" entries "${listing}")
set(expected SystemStructure.ssd resources/hallblock.fmu resources/thermostat-fmi3.fmu)
if(NOT entries STREQUAL expected)
  message(FATAL_ERROR "${SSP} holds\n  ${entries}\nnot\n  ${expected}")
endif()

execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${SSP}" WORKING_DIRECTORY "${WORK}"
                RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0)
  message(FATAL_ERROR "${SSP} cannot be unpacked.")
endif()
foreach(pair "SystemStructure.ssd|${SSD}" "resources/hallblock.fmu|${ROOM}"
             "resources/thermostat-fmi3.fmu|${THERMOSTAT}")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 entry)
  list(GET pair 1 source)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/${entry}" "${source}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${entry} in ${SSP} differs from ${source}.")
  endif()
endforeach()
