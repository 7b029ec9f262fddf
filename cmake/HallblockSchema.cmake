# The FMI schemas the model descriptions are validated against. They are not
# part of the project: each folder is a cache setting that defaults to the
# folder of that name beside the project when there is one, and a schema test
# without its schema is reported as skipped.

foreach(version 2 3)
  get_filename_component(candidate "${PROJECT_SOURCE_DIR}/../shared/fmi${version}-schema" ABSOLUTE)
  set(default "")
  if(IS_DIRECTORY "${candidate}")
    set(default "${candidate}")
  endif()
  set(HALLBLOCK_FMI${version}_SCHEMA_DIR "${default}" CACHE PATH
      "Folder with fmi${version}ModelDescription.xsd for the schema test (empty: skipped)")
endforeach()

# The SSP schemas the closed loop's system structure is validated against
# (examples/closed-loop), found in the same way.
get_filename_component(candidate "${PROJECT_SOURCE_DIR}/../shared/ssp-schema" ABSOLUTE)
set(default "")
if(IS_DIRECTORY "${candidate}")
  set(default "${candidate}")
endif()
set(HALLBLOCK_SSP_SCHEMA_DIR "${default}" CACHE PATH
    "Folder with SystemStructureDescription.xsd for the SSD schema test (empty: skipped)")

set(HALLBLOCK_VALIDATE_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/validate_model_description.cmake")

# hallblock_add_schema_test(NAME <test> FMU <archive> FMI_VERSION <2|3>)
#
# Validates the modelDescription.xml inside the archive with xmllint against
# fmi<version>ModelDescription.xsd of HALLBLOCK_FMI<version>_SCHEMA_DIR.
# Without the schema or xmllint the test prints "SKIPPED: <why>" and CTest
# counts it as skipped; under HALLBLOCK_REQUIRE_ALL configuring fails instead.
function(hallblock_add_schema_test)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;FMU;FMI_VERSION" "")
  set(version ${arg_FMI_VERSION})
  set(file "fmi${version}ModelDescription.xsd")
  set(dir "${HALLBLOCK_FMI${version}_SCHEMA_DIR}")
  # The script writes the message itself: a ';' in an argument would split it.
  set(skip "")
  if(NOT dir OR NOT EXISTS "${dir}/${file}")
    set(skip schema)
    hallblock_optional_missing("The FMI ${version}.0 schema test"
        "no ${file}; configure with -DHALLBLOCK_FMI${version}_SCHEMA_DIR=<folder with ${file}>")
  elseif(NOT HALLBLOCK_XMLLINT)
    set(skip xmllint)
    hallblock_optional_missing("The FMI ${version}.0 schema test"
        "xmllint was not found; install libxml2-utils")
  endif()
  add_test(NAME ${arg_NAME}
           COMMAND "${CMAKE_COMMAND}" "-DSKIP=${skip}" "-DFMI_VERSION=${version}"
                   "-DXMLLINT=${HALLBLOCK_XMLLINT}"
                   "-DSCHEMA=${dir}/${file}" "-DFMU=${arg_FMU}"
                   "-DWORK=${CMAKE_CURRENT_BINARY_DIR}/${arg_NAME}"
                   -P "${HALLBLOCK_VALIDATE_SCRIPT}")
  set_tests_properties(${arg_NAME} PROPERTIES SKIP_REGULAR_EXPRESSION "SKIPPED:")
endfunction()
