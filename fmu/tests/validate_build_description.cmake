# Validates sources/buildDescription.xml inside the FMI 3.0 package against
# fmi3BuildDescription.xsd of the FMI 3.0 schema folder.
#
#   cmake -DXMLLINT=<xmllint> -DSCHEMA=<fmi3BuildDescription.xsd> -DFMU=<archive>
#         -DWORK=<folder> [-DSKIP=schema|xmllint] -P validate_build_description.cmake
if(SKIP STREQUAL "schema")
  message("SKIPPED: no FMI 3.0 schema; configure with "
          "-DHALLBLOCK_FMI3_SCHEMA_DIR=<folder with fmi3ModelDescription.xsd>")
  return()
elseif(SKIP STREQUAL "xmllint")
  message("SKIPPED: xmllint was not found; install libxml2-utils")
  return()
endif()
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${FMU}" sources/buildDescription.xml
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0 OR NOT EXISTS "${WORK}/sources/buildDescription.xml")
  message(FATAL_ERROR "${FMU} holds no sources/buildDescription.xml.")
endif()
execute_process(COMMAND "${XMLLINT}" --noout --schema "${SCHEMA}"
                        "${WORK}/sources/buildDescription.xml"
                RESULT_VARIABLE valid)
if(NOT valid EQUAL 0)
  message(FATAL_ERROR "The build description does not validate against ${SCHEMA}.")
endif()
