// Every exported function is declared through its standard function type, so
// a definition with other parameters fails to build; this holds the
// declarations themselves against the types, one by one.
#include <type_traits>

#include "fmi2/fmi2_functions.h"

#define HALLBLOCK_CHECK_FMI2_FUNCTION(name)                                                        \
    static_assert(std::is_same_v<decltype(name), name##TYPE>, #name " has its standard type");
HALLBLOCK_FMI2_FUNCTIONS(HALLBLOCK_CHECK_FMI2_FUNCTION)
#undef HALLBLOCK_CHECK_FMI2_FUNCTION
