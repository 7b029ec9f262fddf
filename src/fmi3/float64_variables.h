// What the shared variable access (variable_access.cpp) needs of a model
// whose variables are all Float64: defined by each library for its own
// table.
#ifndef HALLBLOCK_FMI3_FLOAT64_VARIABLES_H
#define HALLBLOCK_FMI3_FLOAT64_VARIABLES_H

#include "fmi3/session.h"

namespace hallblock::fmi3 {

// Whether the model description declares the reference.
bool declared(fmi3ValueReference vr);
// Whether the variable may be set in the state, by its causality, its
// variability and its initial.
bool settable(fmi3ValueReference vr, State state);
// The declared name, for messages.
const char* variableName(fmi3ValueReference vr);
// Where the instance keeps the value of a declared reference.
fmi3Float64* float64Entry(fmi3Instance handle, fmi3ValueReference vr);

} // namespace hallblock::fmi3

#endif // HALLBLOCK_FMI3_FLOAT64_VARIABLES_H
