# Runs the generator twice, each time into a fresh folder, and holds both
# results and the package's copy byte for byte: nothing in them may depend on
# the time, the folder or the run.
#
#   cmake -DGENERATOR=<program> -DARGUMENTS=<arguments, separated by |>
#         -DSTAGE=<staging folder of the package> -DWORK=<folder>
#         -P generator_reproducible.cmake
string(REPLACE "|" ";" arguments "${ARGUMENTS}")
foreach(run first second)
  file(REMOVE_RECURSE "${WORK}/${run}")
  execute_process(COMMAND "${GENERATOR}" "${WORK}/${run}" ${arguments} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "The generator failed (${result}) writing into ${WORK}/${run}.")
  endif()
endforeach()
foreach(file modelDescription.xml documentation/index.html documentation/trajectory.svg
             sources/buildDescription.xml)
  # The build description is written for the FMI 3.0 archive alone.
  if(NOT EXISTS "${WORK}/first/${file}" AND file STREQUAL "sources/buildDescription.xml")
    continue()
  endif()
  foreach(other "${WORK}/second" "${STAGE}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first/${file}"
                            "${other}/${file}"
                    RESULT_VARIABLE differ)
    if(NOT differ EQUAL 0)
      message(FATAL_ERROR "${WORK}/first/${file} and ${other}/${file} differ.")
    endif()
  endforeach()
endforeach()
