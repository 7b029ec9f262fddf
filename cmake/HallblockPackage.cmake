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
