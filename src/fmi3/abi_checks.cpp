// Every exported function is declared through its standard function type, so
// a definition with other parameters fails to build; this holds the
// declarations against the types, and each definition against its pointer
// type, one by one.
#include <type_traits>

#include "fmi3/fmi3_functions.h"

#define HALLBLOCK_CHECK_FMI3_FUNCTION(name)                                                        \
    static_assert(std::is_same<decltype(name), name##TYPE>::value,                                 \
                  #name " has its standard type");                                                 \
    [[maybe_unused]] constexpr name##TYPE* check_##name = &name;
HALLBLOCK_FMI3_FUNCTIONS(HALLBLOCK_CHECK_FMI3_FUNCTION)
#undef HALLBLOCK_CHECK_FMI3_FUNCTION
