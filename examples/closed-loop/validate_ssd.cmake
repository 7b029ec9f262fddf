# Validates a system structure description against the SSP schemas of a
# folder, offline.
#
#   cmake -DXMLLINT=<xmllint> -DSCHEMA_DIR=<folder> -DSSD=<file> [-DSKIP=schema|xmllint]
#         -P validate_ssd.cmake
#
# With SKIP set it only says what is missing, after "SKIPPED:", which the
# test's SKIP_REGULAR_EXPRESSION turns into a skip.
if(SKIP STREQUAL "schema")
  message("SKIPPED: no SSP schemas; configure with "
          "-DHALLBLOCK_SSP_SCHEMA_DIR=<folder with SystemStructureDescription.xsd>")
  return()
elseif(SKIP STREQUAL "xmllint")
  message("SKIPPED: xmllint was not found; install libxml2-utils")
  return()
endif()
foreach(schema SystemStructureDescription.xsd SystemStructureDescription11.xsd)
  if(NOT EXISTS "${SCHEMA_DIR}/${schema}")
    message(FATAL_ERROR "The schema ${SCHEMA_DIR}/${schema} has gone since the build was "
                        "configured.")
  endif()
  execute_process(COMMAND "${XMLLINT}" --nonet --noout --schema "${SCHEMA_DIR}/${schema}" "${SSD}"
                  RESULT_VARIABLE valid)
  if(NOT valid EQUAL 0)
    message(FATAL_ERROR "${SSD} does not validate against ${SCHEMA_DIR}/${schema}.")
  endif()
endforeach()
