# Validates the model description inside an FMU against an FMI schema.
#
#   cmake -DFMI_VERSION=<2|3> -DXMLLINT=<xmllint> -DSCHEMA=<fmi2ModelDescription.xsd>
#         -DFMU=<archive> -DWORK=<folder> [-DSKIP=schema|xmllint]
#         -P validate_model_description.cmake
#
# With SKIP set it only says what is missing, after "SKIPPED:", which the
# test's SKIP_REGULAR_EXPRESSION turns into a skip: a script cannot choose its
# exit code.
if(SKIP STREQUAL "schema")
  message("SKIPPED: no FMI ${FMI_VERSION}.0 schema; configure with "
          "-DHALLBLOCK_FMI${FMI_VERSION}_SCHEMA_DIR=<folder with "
          "fmi${FMI_VERSION}ModelDescription.xsd>")
  return()
elseif(SKIP STREQUAL "xmllint")
  message("SKIPPED: xmllint was not found; install libxml2-utils")
  return()
endif()
if(NOT EXISTS "${SCHEMA}")
  message(FATAL_ERROR "The schema ${SCHEMA} has gone since the build was configured.")
endif()
if(NOT EXISTS "${FMU}")
  message(FATAL_ERROR "The package ${FMU} has not been built.")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${FMU}" modelDescription.xml
                WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE unpacked)
if(NOT unpacked EQUAL 0 OR NOT EXISTS "${WORK}/modelDescription.xml")
  message(FATAL_ERROR "${FMU} holds no modelDescription.xml at its root.")
endif()
execute_process(COMMAND "${XMLLINT}" --noout --schema "${SCHEMA}" "${WORK}/modelDescription.xml"
                RESULT_VARIABLE valid)
if(NOT valid EQUAL 0)
  message(FATAL_ERROR "The model description does not validate against ${SCHEMA}.")
endif()
