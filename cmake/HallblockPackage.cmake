# Packing an FMU: a zip archive of files laid out in a staging folder,
# written by the host tool hallblock_pack (fmu/pack.cpp) so that the same
# files give the same bytes on every build (see there).

# hallblock_add_fmu(TARGET <target> OUTPUT <archive.fmu> STAGE <folder>
#                   ENTRIES <entry>... [DEPENDS <file or target>...])
#
# Packs the ENTRIES, paths relative to STAGE with forward slashes, into
# OUTPUT under the same names, as part of the default build. DEPENDS names
# what makes the staged files (the outputs of custom commands, targets).
function(hallblock_add_fmu)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "TARGET;OUTPUT;STAGE" "ENTRIES;DEPENDS")
  get_filename_component(name "${arg_OUTPUT}" NAME)
  add_custom_command(OUTPUT "${arg_OUTPUT}"
      COMMAND hallblock_pack "${arg_OUTPUT}" "${arg_STAGE}" ${arg_ENTRIES}
      DEPENDS hallblock_pack ${arg_DEPENDS}
      COMMENT "Packing ${name}"
      VERBATIM)
  add_custom_target(${arg_TARGET} ALL DEPENDS "${arg_OUTPUT}")
endfunction()

# hallblock_stage_files(STAGE <folder> COPIES <from>|<entry>... [COMMENT <text>]
#                       [DEPENDS <file or target>...] [STAGED <variable>]
#                       [ENTRIES <variable>])
#
# One command that copies each file <from> to <folder>/<entry>, making the
# folders on the way, when a <from> or one of DEPENDS changes. Appends the
# staged files to the variable STAGED names and the entries to ENTRIES, for
# the caller to pack.
function(hallblock_stage_files)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "STAGE;COMMENT;STAGED;ENTRIES" "COPIES;DEPENDS")
  set(_stage_commands)
  set(_stage_staged)
  set(_stage_originals)
  set(_stage_entries)
  foreach(copy IN LISTS arg_COPIES)
    string(REPLACE "|" ";" copy "${copy}")
    list(GET copy 0 from)
    list(GET copy 1 entry)
    get_filename_component(folder "${arg_STAGE}/${entry}" DIRECTORY)
    list(APPEND _stage_commands
         COMMAND "${CMAKE_COMMAND}" -E make_directory "${folder}"
         COMMAND "${CMAKE_COMMAND}" -E copy "${from}" "${arg_STAGE}/${entry}")
    list(APPEND _stage_staged "${arg_STAGE}/${entry}")
    list(APPEND _stage_originals "${from}")
    list(APPEND _stage_entries "${entry}")
  endforeach()
  set(_stage_comment)
  if(DEFINED arg_COMMENT)
    set(_stage_comment COMMENT "${arg_COMMENT}")
  endif()
  add_custom_command(OUTPUT ${_stage_staged}
      ${_stage_commands}
      DEPENDS ${_stage_originals} ${arg_DEPENDS}
      ${_stage_comment}
      VERBATIM)
  if(arg_STAGED)
    set(${arg_STAGED} ${${arg_STAGED}} ${_stage_staged} PARENT_SCOPE)
  endif()
  if(arg_ENTRIES)
    set(${arg_ENTRIES} ${${arg_ENTRIES}} ${_stage_entries} PARENT_SCOPE)
  endif()
endfunction()

# hallblock_generator_arguments(<variable> PLATFORMS <name>... SOURCES <file>...)
#
# Appends to <variable> the arguments of hallblock_model_description that name
# the folders under binaries/ and the files under sources/ to compile.
function(hallblock_generator_arguments variable)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "PLATFORMS;SOURCES")
  set(_generator_arguments ${${variable}})
  foreach(platform IN LISTS arg_PLATFORMS)
    list(APPEND _generator_arguments --platform ${platform})
  endforeach()
  foreach(name IN LISTS arg_SOURCES)
    list(APPEND _generator_arguments --source ${name})
  endforeach()
  set(${variable} ${_generator_arguments} PARENT_SCOPE)
endfunction()
