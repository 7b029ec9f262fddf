# Compiler settings shared by every target of the project.

# Results must agree to the last bit across build types and compilers: no
# fused multiply-add, no reassociation.
set(HALLBLOCK_FP_FLAGS -ffp-contract=off -fno-fast-math)

set(HALLBLOCK_WARNING_FLAGS -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
if(HALLBLOCK_WARNINGS_AS_ERRORS)
  list(APPEND HALLBLOCK_WARNING_FLAGS -Werror)
endif()

# Applies the project's warnings and floating-point rules to a target.
function(hallblock_target_flags target)
  target_compile_options(${target} PRIVATE ${HALLBLOCK_WARNING_FLAGS} ${HALLBLOCK_FP_FLAGS})
endfunction()
