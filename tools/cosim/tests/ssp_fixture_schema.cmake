# Validates the system structure files among cosim's test fixtures against
# the SSP schemas: descriptions (.ssd) with the schema variant that checks
# inline parameter sets and mappings too, parameter sets (.ssv) and
# mappings (.ssm) with their own.
#
#   cmake -DXMLLINT=<xmllint> -DSCHEMA_DIR=<folder> -DFIXTURES=<folder> [-DSKIP=schema|xmllint]
#         -P ssp_fixture_schema.cmake
if(SKIP STREQUAL "schema")
  message("SKIPPED: no SSP schemas; configure with "
          "-DHALLBLOCK_SSP_SCHEMA_DIR=<folder with SystemStructureDescription11.xsd>")
  return()
elseif(SKIP STREQUAL "xmllint")
  message("SKIPPED: xmllint was not found; install libxml2-utils")
  return()
endif()
set(schemas
    ssd SystemStructureDescription11.xsd
    ssv SystemStructureParameterValues.xsd
    ssm SystemStructureParameterMapping.xsd)
set(checked 0)
while(schemas)
  list(POP_FRONT schemas extension schema)
  file(GLOB files "${FIXTURES}/*.${extension}")
  foreach(file IN LISTS files)
    execute_process(COMMAND "${XMLLINT}" --nonet --noout --schema "${SCHEMA_DIR}/${schema}" "${file}"
                    RESULT_VARIABLE valid)
    if(NOT valid EQUAL 0)
      message(FATAL_ERROR "${file} does not validate against ${schema}.")
    endif()
    math(EXPR checked "${checked} + 1")
  endforeach()
endwhile()
if(checked EQUAL 0)
  message(FATAL_ERROR "no system structure files in ${FIXTURES}")
endif()
