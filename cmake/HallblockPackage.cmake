# Packing an FMU: the files of an archive laid out in a staging folder, then
# zipped by the host tool hallblock_pack (fmu/pack.cpp) so that the same files
# give the same bytes on every build (see there).

# hallblock_add_fmu(TARGET <target> OUTPUT <archive.fmu> STAGE <folder>
#                   MODEL_IDENTIFIER <name>
#                   BINARIES <platform folder>|<binary>[|<target that makes it>]...
#                   [FILES <from>|<entry>...] [COMMENT <text>]
#                   [GENERATOR <program> GENERATES <entry>... [ARGUMENTS <argument>...]
#                    [SOURCES <file under sources/>...]]
#                   [ENTRIES <variable>] [PLATFORMS <variable>]
#                   [GENERATOR_ARGUMENTS <variable>])
#
# Stages and packs one archive, as part of the default build:
#   - each binary as binaries/<platform folder>/<model identifier>.<suffix>,
#     the suffix that of the platform (dll for win32, win64 and the FMI 3.0
#     *-windows folders, dylib for darwin ones, so elsewhere);
#   - each FILES entry (the model description, documentation, sources, the
#     licence, resources) copied from <from>;
#   - the GENERATES entries, written by running `<program> <stage> <argument>...
#     --source <file>... --platform <platform folder>...`, SOURCES being the
#     files of sources/ that are compiled.
# The archive holds exactly these entries. ENTRIES receives the sorted list of
# entries, PLATFORMS the platform folders and GENERATOR_ARGUMENTS the
# generator's arguments after the stage, for the tests that pack and generate
# again and that check the layout.
function(hallblock_add_fmu)
  set(values TARGET OUTPUT STAGE MODEL_IDENTIFIER COMMENT GENERATOR
      ENTRIES PLATFORMS GENERATOR_ARGUMENTS)
  set(lists BINARIES FILES GENERATES ARGUMENTS SOURCES)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "${values}" "${lists}")
  get_filename_component(name "${arg_OUTPUT}" NAME)
  set(entries)
  set(staged)
  if(arg_FILES)
    if(NOT arg_COMMENT)
      set(arg_COMMENT "Copying the files of ${name} into its staging folder")
    endif()
    hallblock_stage_files(STAGE "${arg_STAGE}" COPIES ${arg_FILES} COMMENT "${arg_COMMENT}"
        STAGED staged ENTRIES entries)
  endif()

  set(generator_arguments ${arg_ARGUMENTS})
  foreach(source IN LISTS arg_SOURCES)
    list(APPEND generator_arguments --source ${source})
  endforeach()
  set(platforms)
  foreach(binary IN LISTS arg_BINARIES)
    string(REPLACE "|" ";" binary "${binary}")
    list(GET binary 0 platform)
    list(GET binary 1 file)
    set(maker)
    list(LENGTH binary parts)
    if(parts GREATER 2)
      list(GET binary 2 maker)
    endif()
    if(platform MATCHES "^win(32|64)$|-windows$")
      set(suffix dll)
    elseif(platform MATCHES "^darwin|-darwin$")
      set(suffix dylib)
    else()
      set(suffix so)
    endif()
    hallblock_stage_files(STAGE "${arg_STAGE}"
        COPIES "${file}|binaries/${platform}/${arg_MODEL_IDENTIFIER}.${suffix}"
        DEPENDS ${maker}
        STAGED staged ENTRIES entries)
    list(APPEND generator_arguments --platform ${platform})
    list(APPEND platforms ${platform})
  endforeach()

  if(arg_GENERATES)
    set(generated ${arg_GENERATES})
    list(TRANSFORM generated PREPEND "${arg_STAGE}/")
    add_custom_command(OUTPUT ${generated}
        COMMAND ${arg_GENERATOR} "${arg_STAGE}" ${generator_arguments}
        DEPENDS ${arg_GENERATOR}
        COMMENT "Writing the generated files of ${name}"
        VERBATIM)
    list(APPEND entries ${arg_GENERATES})
    list(APPEND staged ${generated})
  endif()

  # An explicit list of files: the archive holds exactly these, under their
  # names relative to the staging folder, and no folder entries.
  list(SORT entries)
  add_custom_command(OUTPUT "${arg_OUTPUT}"
      COMMAND hallblock_pack "${arg_OUTPUT}" "${arg_STAGE}" ${entries}
      DEPENDS hallblock_pack ${staged}
      COMMENT "Packing ${name}"
      VERBATIM)
  add_custom_target(${arg_TARGET} ALL DEPENDS "${arg_OUTPUT}")
  if(arg_ENTRIES)
    set(${arg_ENTRIES} ${entries} PARENT_SCOPE)
  endif()
  if(arg_PLATFORMS)
    set(${arg_PLATFORMS} ${platforms} PARENT_SCOPE)
  endif()
  if(arg_GENERATOR_ARGUMENTS)
    set(${arg_GENERATOR_ARGUMENTS} ${generator_arguments} PARENT_SCOPE)
  endif()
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
