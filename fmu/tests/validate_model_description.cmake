# Validates the model description inside the package against the FMI 2.0
# schema, which is used in place from the shared folder beside the project.
#
#   cmake -DXMLLINT=<xmllint> -DSCHEMA=<fmi2ModelDescription.xsd> -DFMU=<hallblock.fmu>
#         -DWORK=<folder> -P validate_model_description.cmake
if(NOT EXISTS "${SCHEMA}")
  message(FATAL_ERROR "The FMI 2.0 schema is missing: ${SCHEMA} does not exist. The tests use "
                      "the schema files of the shared folder beside the project, in place.")
endif()
if(NOT XMLLINT)
  message(FATAL_ERROR "xmllint was not found; it comes with Debian's libxml2-utils.")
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
