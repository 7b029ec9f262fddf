# Installs the build into a fresh prefix, as a user would, checks that the
# package, the program and the documents are where they belong, and runs the
# installed cosim on the installed package for the FMU's default experiment.
#
#   cmake -DBUILD=<build tree> -DPREFIX=<folder> -DFMU=<the build's package>
#         -DBINDIR=<bin> -DDATADIR=<share> -DDOCDIR=<share/doc/hallblock>
#         -DDOCS=<the source's docs/> -P install_test.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed}).")
endif()

set(cosim "${PREFIX}/${BINDIR}/cosim")
set(fmu "${PREFIX}/${DATADIR}/hallblock/hallblock.fmu")
# docs/ beside README.md, so that the README's links hold where it is installed.
file(GLOB pages RELATIVE "${DOCS}" "${DOCS}/*.md" "${DOCS}/*.png")
if(NOT pages)
  message(FATAL_ERROR "No pages in DOCS=${DOCS}.")
endif()
list(TRANSFORM pages PREPEND "${PREFIX}/${DOCDIR}/docs/")
foreach(file "${cosim}" "${fmu}" "${PREFIX}/${DOCDIR}/README.md" "${PREFIX}/${DOCDIR}/LICENSE"
        "${PREFIX}/${DOCDIR}/index.html" ${pages})
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "${file} was not installed.")
  endif()
endforeach()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${FMU}" "${fmu}"
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "The installed ${fmu} is not the package of the build.")
endif()

execute_process(COMMAND "${cosim}" --output-file "${PREFIX}/results.csv" "${fmu}"
                WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE ran ERROR_VARIABLE errors)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "The installed cosim failed (${ran}) on the installed package:\n${errors}")
endif()
# The default experiment: 8 hours in steps of 5 minutes, a header and 97 rows.
file(STRINGS "${PREFIX}/results.csv" rows)
list(LENGTH rows count)
list(GET rows 0 header)
list(GET rows -1 last)
if(NOT header STREQUAL "\"time\",\"roomTemperatureOutput\"" OR NOT count EQUAL 98
   OR NOT last MATCHES "^28800,")
  message(FATAL_ERROR "The installed cosim wrote ${count} lines, from\n${header}\nto\n${last}")
endif()
