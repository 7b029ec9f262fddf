# Packs two copies of the staging folder whose files differ in their times,
# their modes and the folder they are in, the second with its entries given in
# the opposite order, and holds both archives and the build's package byte for
# byte. Then no entry of the package may name the source or the build folder.
#
#   cmake -DPACK=<hallblock_pack> -DSTAGE=<staging folder> -DENTRIES=<entries, separated by |>
#         -DFMU=<the build's package> -DWORK=<folder> -DPATHS=<folders, separated by |>
#         -DSEARCH_BINARIES=<ON|OFF> -P package_reproducible.cmake
string(REPLACE "|" ";" entries "${ENTRIES}")
string(REPLACE "|" ";" paths "${PATHS}")
file(REMOVE_RECURSE "${WORK}")

set(reversed ${entries})
list(REVERSE reversed)
foreach(copy first second)
  foreach(entry IN LISTS entries)
    get_filename_component(folder "${WORK}/${copy}/${entry}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${STAGE}/${entry}" "${WORK}/${copy}/${entry}")
  endforeach()
endforeach()
foreach(entry IN LISTS entries)
  execute_process(COMMAND touch -m -d "2001-09-09 01:46:40" "${WORK}/first/${entry}"
                  RESULT_VARIABLE touched)
  if(NOT touched EQUAL 0)
    message(FATAL_ERROR "cannot set the time of ${WORK}/first/${entry}")
  endif()
  file(CHMOD "${WORK}/first/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE)
  file(CHMOD "${WORK}/second/${entry}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
       GROUP_READ GROUP_WRITE GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()

execute_process(COMMAND "${PACK}" "${WORK}/first.fmu" "${WORK}/first" ${entries}
                RESULT_VARIABLE first)
execute_process(COMMAND "${PACK}" "${WORK}/second.fmu" "${WORK}/second" ${reversed}
                RESULT_VARIABLE second)
if(NOT first EQUAL 0 OR NOT second EQUAL 0)
  message(FATAL_ERROR "The packer failed (${first}, ${second}).")
endif()
foreach(other "${WORK}/second.fmu" "${FMU}")
  execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${WORK}/first.fmu" "${other}"
                  RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "${WORK}/first.fmu and ${other} differ.")
  endif()
endforeach()

foreach(entry IN LISTS entries)
  if(entry MATCHES "^binaries/" AND NOT SEARCH_BINARIES)
    continue()
  endif()
  file(STRINGS "${STAGE}/${entry}" text)
  foreach(path IN LISTS paths)
    string(FIND "${text}" "${path}" at)
    if(NOT at EQUAL -1)
      message(FATAL_ERROR "${entry} names the folder ${path}.")
    endif()
  endforeach()
endforeach()
