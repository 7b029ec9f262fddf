# Optional parts of the build. A configuration that is set to use one (the
# Windows binary, the memcheck tests, a schema test, the formatting check, ...)
# but lacks what it needs skips it with a warning; with HALLBLOCK_REQUIRE_ALL
# the skip becomes a configure error, so that a green CI run means that
# everything ran.

option(HALLBLOCK_REQUIRE_ALL "Stop with an error instead of skipping a missing optional part" OFF)

# hallblock_optional_missing(<what is skipped> <what is missing and how to get it>...)
#
#   hallblock_optional_missing("Windows binary" "the cross compiler was not found; "
#                              "install g++-mingw-w64-x86-64")
#
# The texts after the first are joined into one.
function(hallblock_optional_missing what how)
  string(CONCAT how "${how}" ${ARGN})
  if(HALLBLOCK_REQUIRE_ALL)
    message(FATAL_ERROR "${what} cannot be skipped under HALLBLOCK_REQUIRE_ALL: ${how}")
  endif()
  message(WARNING "${what} skipped: ${how}")
endfunction()
