# Holds closed-loop.ssp to what it must hold: exactly the system structure at
# its root and the two FMUs under resources/, each the same bytes as its
# source in the build; every connector of the system structure a variable of
# its FMU with the causality of the connector's kind, and the offset from the
# room's temperature to the thermostat's the room's default base temperature.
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

# The model descriptions of the two FMUs, each in a folder of its own.
foreach(component room thermostat)
  file(MAKE_DIRECTORY "${WORK}/${component}")
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK}/resources/hallblock.fmu"
                        modelDescription.xml WORKING_DIRECTORY "${WORK}/room")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${WORK}/resources/thermostat-fmi3.fmu"
                        modelDescription.xml WORKING_DIRECTORY "${WORK}/thermostat")
file(READ "${WORK}/room/modelDescription.xml" room)
file(READ "${WORK}/thermostat/modelDescription.xml" thermostat)
file(READ "${SSD}" ssd)

foreach(connector "room|controlSignal|input" "room|roomTemperatureOutput|output"
                  "thermostat|temperature|input" "thermostat|setpoint|input"
                  "thermostat|controlSignal|output")
  string(REPLACE "|" ";" connector "${connector}")
  list(GET connector 0 component)
  list(GET connector 1 name)
  list(GET connector 2 kind)
  if(NOT ssd MATCHES "<ssd:Connector name=\"${name}\" kind=\"${kind}\"")
    message(FATAL_ERROR "${SSD} has no ${kind} connector ${name}.")
  endif()
  if(NOT ${component} MATCHES "name=\"${name}\"[^>]*causality=\"${kind}\"")
    message(FATAL_ERROR "The ${component}'s FMU has no ${kind} ${name}.")
  endif()
endforeach()

string(REGEX MATCH "name=\"baseTemperature\"[^<]*<Real[^>]*start=\"([^\"]+)\"" found "${room}")
set(base "${CMAKE_MATCH_1}")
string(REGEX MATCH "<ssc:LinearTransformation[^>]*offset=\"([^\"]+)\"" found "${ssd}")
set(offset "${CMAKE_MATCH_1}")
if(base STREQUAL "" OR NOT offset STREQUAL base)
  message(FATAL_ERROR "The offset of the transformation in ${SSD}, '${offset}', is not the "
                      "room's default baseTemperature, '${base}': change them together.")
endif()
